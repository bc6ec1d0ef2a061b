// jaxpack's LZ encoder against the module's decoder (fuzz/round_trip.h).
// Option bytes after the run byte: the block size in symbols (0 the level's
// own, otherwise 16 per unit, so that tables change often); the filters
// (bits 0-2 a first built-in filter, 3-5 a second one chained after it, 0
// none; bit 6 x86 code found from PE and ELF headers when no filter is
// named; bit 7 packed in pieces as large files are, without filters); the
// filters' parameter (channels, or the image's width and first red byte);
// the piece size in 16-byte units.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/round_trip.h"
#include "tools/jaxpack/filter_selection.h"
#include "tools/jaxpack/lz_encoder.h"

namespace {

constexpr size_t kOptionBytes = 5;

using jaxpack::FilterParams;
using jaxpack::StandardFilter;

// Built-in filter kind (1 to 7) with its registers taken from parameter;
// kind 0, or registers the filter cannot undo, add nothing.
void add_filter(int kind, uint8_t parameter, jaxpack::FilterChoice& choice) {
  if (kind == 0) return;
  FilterParams p{static_cast<StandardFilter>(kind)};
  const uint32_t count = 1 + parameter % 32;
  if (p.kind == StandardFilter::byte_delta || p.kind == StandardFilter::audio_predict) p.r0 = count;
  if (p.kind == StandardFilter::rgb_image) p = {p.kind, 3 * count + 3, uint32_t{parameter} >> 5 & 3};
  if (jaxpack::filter_params_valid(p)) choice.chain.push_back(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RoundTripInput in;
  if (!read_round_trip_input(data, size, kOptionBytes, in)) return 0;
  jaxpack::LzEncoderOptions options;
  options.level = in.level;
  options.block_symbols = size_t{data[1]} * 16;
  const bool pieces = (data[2] & 0x80) != 0;
  jaxpack::FilterChoice filters;
  filters.executables = (data[2] & 0x40) != 0;
  add_filter(data[2] & 7, data[3], filters);
  add_filter(data[2] >> 3 & 7, data[3], filters);
  const size_t piece = (size_t{data[4]} + 1) * 16;

  jaxpack::LzEncoder& encoder = packer_for<jaxpack::LzEncoder>(data, kOptionBytes, options);
  auto pack = [&](const uint8_t* file, size_t file_size, bool continue_solid) {
    if (pieces) {
      std::vector<uint8_t> out;
      encoder.begin_file(continue_solid);
      for_each_piece(file_size, piece, [&](size_t at, size_t n, bool last) {
        const std::vector<uint8_t> part = encoder.encode_part(
            file + at, n, last ? jaxpack::LzPartEnd::end_of_file : jaxpack::LzPartEnd::none);
        out.insert(out.end(), part.begin(), part.end());
      });
      return out;
    }
    const jaxpack::FilteredFile filtered = jaxpack::apply_filters(filters, file, file_size);
    if (!filtered.blocks.empty())
      return encoder.encode(filtered.bytes.data(), filtered.bytes.size(), continue_solid, filtered.blocks);
    return encoder.encode(file, file_size, continue_solid);
  };
  check_round_trip(in, pack);
  return 0;
}
