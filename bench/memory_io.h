#pragma once
// The module's decoder as the benchmarks drive it: packed bytes from memory,
// unpacked bytes into a buffer sized beforehand and, when asked, through
// CRC-32, as the module checks every file.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "crypt/crc32.h"
#include "unpack/unpack_io.h"

namespace bench {

class MemoryIO : public UnpackIO {
 public:
  // out, when not null, must hold everything the decoder writes.
  MemoryIO(uint8_t* out, bool with_crc) : out_(out), with_crc_(with_crc) {}

  // Starts on the next packed file.
  void reset(const std::vector<uint8_t>& packed) {
    packed_ = &packed;
    pos_ = 0;
    crc = 0xFFFFFFFFu;
    written = 0;
  }

  int32_t read_packed(uint8_t* buffer, int32_t count) override {
    const size_t take = std::min(packed_->size() - pos_, static_cast<size_t>(count));
    std::memcpy(buffer, packed_->data() + pos_, take);
    pos_ += take;
    return static_cast<int32_t>(take);
  }
  void write_unpacked(const uint8_t* data, int32_t length) override {
    if (out_) std::memcpy(out_ + written, data, static_cast<size_t>(length));
    written += static_cast<size_t>(length);
    if (with_crc_) crc = crc32_update(crc, data, static_cast<uint32_t>(length));
  }

  uint32_t crc = 0xFFFFFFFFu;
  size_t written = 0;

 private:
  const std::vector<uint8_t>* packed_ = nullptr;
  uint8_t* out_;
  bool with_crc_;
  size_t pos_ = 0;
};

}  // namespace bench
