/*
 * Adapts LzEncoder to the archive writer's DataPacker interface. Whole files go through
 * apply_filters, then the encoder. Streamed parts go to the encoder unfiltered, and the last part
 * is marked end_of_file.
 */
#pragma once
#include <utility>

#include "tools/jaxpack/archive_writer.h"
#include "tools/jaxpack/filter_selection.h"
#include "tools/jaxpack/lz_encoder.h"

namespace jaxpack {

// The archive writer's packer for levels 1 to 5 (-m1 .. -m5).
class LzPacker : public DataPacker {
 public:
  explicit LzPacker(int level, FilterChoice filters = {})
      : level_(level), filters_(std::move(filters)), encoder_(LzEncoderOptions{level}) {}
  uint8_t method() const override { return lz_method_byte(level_); }
  std::vector<uint8_t> pack(const uint8_t* data, size_t size, bool continue_solid) override {
    const FilteredFile filtered = apply_filters(filters_, data, size);
    // When no filter produced blocks, the original bytes are encoded and filtered.bytes is not
    // used.
    if (filtered.blocks.empty()) return encoder_.encode(data, size, continue_solid);
    return encoder_.encode(filtered.bytes.data(), filtered.bytes.size(), continue_solid, filtered.blocks);
  }
  void begin_file(bool continue_solid) override { encoder_.begin_file(continue_solid); }
  void pack_part(const uint8_t* data, size_t size, bool last, std::vector<uint8_t>& out) override {
    const std::vector<uint8_t> bytes =
        encoder_.encode_part(data, size, last ? LzPartEnd::end_of_file : LzPartEnd::none);
    // Appends, so out keeps whatever earlier parts put there.
    out.insert(out.end(), bytes.begin(), bytes.end());
  }

 private:
  int level_;
  FilterChoice filters_;
  LzEncoder encoder_;
};

}  // namespace jaxpack
