#pragma once
#include "tools/jaxpack/archive_writer.h"
#include "tools/jaxpack/lz_encoder.h"

namespace jaxpack {

// The archive writer's packer for levels 1 to 5 (-m1 .. -m5).
class LzPacker : public DataPacker {
 public:
  explicit LzPacker(int level) : level_(level), encoder_(LzEncoderOptions{level}) {}
  uint8_t method() const override { return lz_method_byte(level_); }
  std::vector<uint8_t> pack(const uint8_t* data, size_t size, bool continue_solid) override {
    return encoder_.encode(data, size, continue_solid);
  }

 private:
  int level_;
  LzEncoder encoder_;
};

}  // namespace jaxpack
