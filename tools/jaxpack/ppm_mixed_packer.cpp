#include "tools/jaxpack/ppm_mixed_packer.h"

#include <algorithm>

namespace jaxpack {

namespace {

// Enough of a part to see which kind suits it, little enough that judging
// costs a fraction of packing.
constexpr size_t kSampleBytes = 64 * 1024;
// Below this a part alone says little, and a switch back to LZ costs a
// table set: small parts keep the kind of the parts before them until
// kSmallRun bytes of them have passed, then the latest sample's worth of the
// run is judged (a sample per 256 KiB keeps judging a fraction of packing).
constexpr size_t kSmallPart = 16 * 1024;
constexpr size_t kSmallRun = 4 * kSampleBytes;
// Samples are packed with LZ at most at this level: five times faster than
// the cheapest path of level 5 and a few percent larger, which the margin
// PPM must win by covers.
constexpr int kSampleLzLevel = 4;

}  // namespace

MixedPacker::MixedPacker(const MixedPackerOptions& options)
    : options_(options),
      lz_(LzEncoderOptions{options.level}),
      ppm_(options.ppm_settings),
      sample_lz_(LzEncoderOptions{std::min(options.level, kSampleLzLevel)}),
      sample_ppm_(options.ppm_settings) {}

bool MixedPacker::part_is_ppm(size_t index, const uint8_t* data, size_t size) {
  if (!options_.forced_kinds.empty()) return options_.forced_kinds[index % options_.forced_kinds.size()];
  if (options_.ppm != PpmUse::automatic) return options_.ppm == PpmUse::always;
  if (size >= kSmallPart) {
    since_judged_ = 0;
    return sample_is_ppm(data, std::min(size, kSampleBytes));
  }
  if (previous_kind_ >= 0 && since_judged_ + size < kSmallRun) {
    since_judged_ += size;
    return previous_kind_ == 1;
  }
  since_judged_ = 0;
  std::vector<uint8_t> sample(recent_);
  sample.insert(sample.end(), data, data + size);
  if (sample.size() > kSampleBytes) sample.erase(sample.begin(), sample.end() - kSampleBytes);
  return sample_is_ppm(sample.data(), sample.size());
}

bool MixedPacker::sample_is_ppm(const uint8_t* data, size_t n) {
  const size_t lz_size = sample_lz_.encode(data, n, false).size();
  std::vector<uint8_t> ppm_out;
  sample_ppm_.begin_file(false);
  sample_ppm_.write_block(data, n, true, ppm_out);
  return ppm_out.size() * 100 < lz_size * 97 &&
         (lz_size - ppm_out.size()) * 1000 >= n * options_.ppm_gain_per_mille;
}

void MixedPacker::remember(const uint8_t* data, size_t size) {
  if (size >= kSampleBytes) {
    recent_.assign(data + size - kSampleBytes, data + size);
    return;
  }
  recent_.insert(recent_.end(), data, data + size);
  if (recent_.size() > kSampleBytes) recent_.erase(recent_.begin(), recent_.end() - kSampleBytes);
}

std::vector<uint8_t> MixedPacker::pack(const uint8_t* data, size_t size, bool continue_solid) {
  const FilteredFile filtered = apply_filters(options_.filters, data, size);
  if (!filtered.blocks.empty()) {
    // Filtered data (programs) is what LZ packs well, and the filter records
    // ride in LZ blocks.
    ppm_.begin_file(continue_solid);
    kinds_.assign(1, false);
    previous_kind_ = 0;
    ppm_.skip(filtered.bytes.data(), filtered.bytes.size());
    remember(data, size);
    return lz_.encode(filtered.bytes.data(), filtered.bytes.size(), continue_solid, filtered.blocks);
  }
  std::vector<uint8_t> out;
  begin_file(continue_solid);
  pack_part(data, size, true, out);
  return out;
}

void MixedPacker::begin_file(bool continue_solid) {
  ppm_.begin_file(continue_solid);
  lz_.begin_file(continue_solid);
  kinds_.clear();
  if (!continue_solid) {
    previous_kind_ = -1;
    recent_.clear();
    since_judged_ = 0;
  }
}

void MixedPacker::pack_part(const uint8_t* data, size_t size, bool last, std::vector<uint8_t>& out) {
  const size_t part = std::max<size_t>(options_.part_bytes, 1);
  if (size == 0 && last) {
    // The bytes ran out early (or the file is empty): the end-of-file code
    // goes in an LZ block.
    const std::vector<uint8_t> bytes = lz_.encode_part(nullptr, 0, LzPartEnd::end_of_file);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return;
  }
  for (size_t at = 0; at < size; at += part) {
    const size_t n = std::min(part, size - at);
    const bool ends_file = last && at + n == size;
    const bool ppm = part_is_ppm(kinds_.size(), data + at, n);
    remember(data + at, n);
    kinds_.push_back(ppm);
    previous_kind_ = ppm ? 1 : 0;
    std::vector<uint8_t> bytes;
    if (ppm) {
      // Leaving an LZ block takes its end-of-block code first; a file that
      // starts without LZ tables goes straight to the block header.
      bytes = lz_.encode_part(nullptr, 0, LzPartEnd::switch_kind);
      ppm_.write_block(data + at, n, ends_file, bytes);
      lz_.skip(data + at, n);
    } else {
      bytes = lz_.encode_part(data + at, n, ends_file ? LzPartEnd::end_of_file : LzPartEnd::none);
      ppm_.skip(data + at, n);
    }
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
}

}  // namespace jaxpack
