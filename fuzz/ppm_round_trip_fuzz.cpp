// jaxpack's PPM and mixed packing against the module's decoder
// (fuzz/round_trip.h): files cut into parts, each part an LZ or a PPM block,
// with the switches between them and the model carried through a solid run.
// Option bytes after the run byte: bits 0-4 the model order (one of the 31
// the block header can express), bit 5 a 2 MB model instead of 1 MB (small,
// so that it fills up and restarts), bit 6 packed in pieces as large files
// are; the number of parts in the kinds pattern (bits 0-2; 0: each part is
// judged as jaxpack judges it), and the pattern (bit i: part i is PPM); the
// part size and the piece size, in 16-byte units.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/round_trip.h"
#include "tools/jaxpack/ppm_mixed_packer.h"

namespace {

constexpr size_t kOptionBytes = 6;

int ppm_order(uint8_t index) {
  index %= 31;
  return index < 15 ? 2 + index : 19 + 3 * (index - 15);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RoundTripInput in;
  if (!read_round_trip_input(data, size, kOptionBytes, in)) return 0;
  jaxpack::MixedPackerOptions options;
  options.level = in.level;
  options.filters.executables = false;
  options.ppm_settings.order = ppm_order(data[1] & 31);
  options.ppm_settings.memory_mb = data[1] & 0x20 ? 2 : 1;
  const bool pieces = (data[1] & 0x40) != 0;
  for (int i = 0; i < (data[2] & 7); i++) options.forced_kinds.push_back((data[3] >> i & 1) != 0);
  options.part_bytes = (size_t{data[4]} + 1) * 16;
  const size_t piece = (size_t{data[5]} + 1) * 16;

  jaxpack::MixedPacker& packer = packer_for<jaxpack::MixedPacker>(data, kOptionBytes, options);
  auto pack = [&](const uint8_t* file, size_t file_size, bool continue_solid) {
    if (!pieces) return packer.pack(file, file_size, continue_solid);
    std::vector<uint8_t> out;
    packer.begin_file(continue_solid);
    for_each_piece(file_size, piece,
                   [&](size_t at, size_t n, bool last) { packer.pack_part(file + at, n, last, out); });
    return out;
  };
  check_round_trip(in, pack);
  return 0;
}
