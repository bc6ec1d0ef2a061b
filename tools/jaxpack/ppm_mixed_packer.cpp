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
// A part whose sample LZ does not shrink by a 64th (random bytes, packed
// media) is written as literals alone: a search for matches there costs
// twenty times the literals' time and saves nothing. Unless long matches
// into the window cover a 16th of it: a copy of an earlier file.
constexpr size_t kShrinkDivisor = 64;
constexpr size_t kCopiedDivisor = 16;

}  // namespace

MixedPacker::MixedPacker(const MixedPackerOptions& options)
    : options_(options),
      lz_(LzEncoderOptions{options.level}),
      ppm_(options.ppm_settings),
      sample_lz_(LzEncoderOptions{std::min(options.level, kSampleLzLevel)}),
      sample_ppm_(options.ppm_settings) {}

MixedPacker::PartKind MixedPacker::part_kind(size_t index, const uint8_t* data, size_t size) {
  if (!options_.forced_kinds.empty()) {
    return options_.forced_kinds[index % options_.forced_kinds.size()] ? PartKind::ppm : PartKind::lz;
  }
  if (options_.ppm != PpmUse::automatic) return options_.ppm == PpmUse::always ? PartKind::ppm : PartKind::lz;
  if (size >= kSmallPart) {
    since_judged_ = 0;
    return judge(data, std::min(size, kSampleBytes), data, size);
  }
  if (judged_ && since_judged_ + size < kSmallRun) {
    since_judged_ += size;
    return previous_kind_;
  }
  since_judged_ = 0;
  std::vector<uint8_t> sample(recent_);
  sample.insert(sample.end(), data, data + size);
  if (sample.size() > kSampleBytes) sample.erase(sample.begin(), sample.end() - kSampleBytes);
  return judge(sample.data(), sample.size(), data, size);
}

MixedPacker::PartKind MixedPacker::judge(const uint8_t* sample, size_t n, const uint8_t* part,
                                         size_t part_size) {
  const size_t lz_size = sample_lz_.encode(sample, n, false).size();
  if (lz_size * kShrinkDivisor >= n * (kShrinkDivisor - 1)) {
    // Random-like on its own; a copy of what came before still packs to
    // almost nothing.
    const size_t probe = std::min(part_size, kSampleBytes);
    return lz_.history_matches(part, probe) * kCopiedDivisor >= probe ? PartKind::lz : PartKind::literals;
  }
  std::vector<uint8_t> ppm_out;
  sample_ppm_.begin_file(false);
  sample_ppm_.write_block(sample, n, true, ppm_out);
  const bool ppm = ppm_out.size() * 100 < lz_size * 97 &&
                   (lz_size - ppm_out.size()) * 1000 >= n * options_.ppm_gain_per_mille;
  return ppm ? PartKind::ppm : PartKind::lz;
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
    literal_parts_.assign(1, false);
    previous_kind_ = PartKind::lz;
    judged_ = true;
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
  literal_parts_.clear();
  if (!continue_solid) {
    judged_ = false;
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
    const PartKind kind = part_kind(kinds_.size(), data + at, n);
    remember(data + at, n);
    kinds_.push_back(kind == PartKind::ppm);
    literal_parts_.push_back(kind == PartKind::literals);
    previous_kind_ = kind;
    judged_ = true;
    const LzPartEnd lz_end = ends_file ? LzPartEnd::end_of_file : LzPartEnd::none;
    std::vector<uint8_t> bytes;
    if (kind == PartKind::literals) {
      bytes = lz_.encode_literals(data + at, n, lz_end);
      ppm_.skip(data + at, n);
    } else if (kind == PartKind::ppm) {
      // Leaving an LZ block takes its end-of-block code first; a file that
      // starts without LZ tables goes straight to the block header.
      bytes = lz_.encode_part(nullptr, 0, LzPartEnd::switch_kind);
      ppm_.write_block(data + at, n, ends_file, bytes);
      lz_.skip(data + at, n);
    } else {
      bytes = lz_.encode_part(data + at, n, lz_end);
      ppm_.skip(data + at, n);
    }
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
}

}  // namespace jaxpack
