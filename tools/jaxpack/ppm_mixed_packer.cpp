#include "tools/jaxpack/ppm_mixed_packer.h"

#include <algorithm>

namespace jaxpack {

namespace {

// Enough of a part to see which kind suits it, little enough that judging
// costs a fraction of packing.
constexpr size_t kSampleBytes = 64 * 1024;
// Below this a sample says little, and a switch back to LZ costs a table
// set: a small part keeps the kind of the part before it.
constexpr size_t kSmallPart = 16 * 1024;

}  // namespace

MixedPacker::MixedPacker(const MixedPackerOptions& options)
    : options_(options),
      lz_(LzEncoderOptions{options.level}),
      ppm_(options.ppm_settings),
      sample_lz_(LzEncoderOptions{options.level}),
      sample_ppm_(options.ppm_settings) {}

bool MixedPacker::part_is_ppm(size_t index, const uint8_t* data, size_t size) {
  if (!options_.forced_kinds.empty()) return options_.forced_kinds[index % options_.forced_kinds.size()];
  if (options_.ppm != PpmUse::automatic) return options_.ppm == PpmUse::always;
  if (size < kSmallPart && previous_kind_ >= 0) return previous_kind_ == 1;
  const size_t n = std::min(size, kSampleBytes);
  const size_t lz_size = sample_lz_.encode(data, n, false).size();
  std::vector<uint8_t> ppm_out;
  sample_ppm_.begin_file(false);
  sample_ppm_.write_block(data, n, true, ppm_out);
  // PPM unpacks several times slower: it has to win clearly.
  return ppm_out.size() * 100 < lz_size * 97;
}

std::vector<uint8_t> MixedPacker::pack(const uint8_t* data, size_t size, bool continue_solid) {
  ppm_.begin_file(continue_solid);
  const FilteredFile filtered = apply_filters(options_.filters, data, size);
  if (!filtered.blocks.empty()) {
    // Filtered data (programs) is what LZ packs well, and the filter records
    // ride in LZ blocks.
    kinds_.assign(1, false);
    previous_kind_ = 0;
    ppm_.skip(filtered.bytes.data(), filtered.bytes.size());
    return lz_.encode(filtered.bytes.data(), filtered.bytes.size(), continue_solid, filtered.blocks);
  }
  lz_.begin_file(continue_solid);
  const size_t part = std::max<size_t>(options_.part_bytes, 1);
  std::vector<bool>& kinds = kinds_;
  kinds.clear();
  if (!continue_solid) previous_kind_ = -1;
  for (size_t at = 0, i = 0; at < size || (size == 0 && i == 0); at += part, i++) {
    kinds.push_back(part_is_ppm(i, data + at, std::min(part, size - at)));
    previous_kind_ = kinds.back() ? 1 : 0;
  }
  std::vector<uint8_t> out;
  size_t at = 0;
  for (size_t i = 0; i < kinds.size();) {
    size_t j = i;
    while (j < kinds.size() && kinds[j] == kinds[i]) j++;
    const size_t end = std::min(size, j * part);
    const bool last = j == kinds.size();
    std::vector<uint8_t> bytes;
    if (kinds[i]) {
      // Leaving an LZ block takes its end-of-block code first; a file that
      // starts without LZ tables goes straight to the block header.
      bytes = lz_.encode_part(nullptr, 0, LzPartEnd::switch_kind);
      ppm_.write_block(data + at, end - at, last, bytes);
      lz_.skip(data + at, end - at);
    } else {
      bytes = lz_.encode_part(data + at, end - at, last ? LzPartEnd::end_of_file : LzPartEnd::switch_kind);
      ppm_.skip(data + at, end - at);
    }
    out.insert(out.end(), bytes.begin(), bytes.end());
    at = end;
    i = j;
  }
  return out;
}

}  // namespace jaxpack
