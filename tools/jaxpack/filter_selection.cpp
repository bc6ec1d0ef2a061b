/*
 * Turns a file into the bytes the LZ encoder's window will hold plus the filter blocks the module
 * must run over them, and parses -mf switches into a FilterChoice. apply_filters picks the ranges
 * to filter: the whole file for an asked-for chain, or the code ranges x86_code_ranges finds in
 * executables. It cuts each range into blocks that no filter's length limit rejects, runs each
 * block through the chain with run_chain and copies the bytes between ranges unchanged. Block
 * lengths stay multiples of granule, so samples and rows are not split.
 */
#include "tools/jaxpack/filter_selection.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace jaxpack {

namespace {

// The module hands the x86 and IA-64 filters the block's file position as a
// signed 32-bit number; far beyond 1 GB the address arithmetic would wrap,
// so code blocks stop there.
constexpr uint64_t kCodePositionLimit = 0x40000000;

// Little-endian reads that check bounds: a field past the end reads as 0, so a truncated or bogus
// header fails the signature and count checks instead of reading outside the file.
struct Reader {
  const uint8_t* data;
  size_t size;
  uint64_t u(uint64_t at, int bytes) const {
    if (at > size || size - at < static_cast<uint64_t>(bytes)) return 0;
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; i--) v = v << 8 | data[at + i];
    return v;
  }
};

// Clamps [begin, begin + length) to the file and drops what is left empty. Example: begin 900 and
// length 500 in a 1000-byte file give [900, 1000); begin 1200 gives nothing.
void add_range(std::vector<ByteRange>& ranges, uint64_t begin, uint64_t length, size_t size) {
  const uint64_t end = std::min<uint64_t>(size, begin + std::min<uint64_t>(length, size));
  if (begin < end) ranges.push_back({begin, end});
}

void pe_code(const Reader& r, std::vector<ByteRange>& ranges) {
  const uint64_t pe = r.u(0x3C, 4);
  if (r.u(pe, 4) != 0x00004550) return;  // "PE\0\0"
  const uint64_t machine = r.u(pe + 4, 2);
  if (machine != 0x14C && machine != 0x8664) return;
  const uint64_t sections = r.u(pe + 6, 2);
  // The section table follows the 24 bytes of signature and file header plus the optional header,
  // whose size is at pe + 20. Each 40-byte entry holds the raw size at +16 and the file offset at
  // +20.
  const uint64_t table = pe + 24 + r.u(pe + 20, 2);
  for (uint64_t i = 0; i < sections; i++) {
    const uint64_t s = table + 40 * i;
    const uint64_t characteristics = r.u(s + 36, 4);
    // Code, or executable memory.
    if (characteristics & 0x20000020) add_range(ranges, r.u(s + 20, 4), r.u(s + 16, 4), r.size);
  }
}

void elf_code(const Reader& r, std::vector<ByteRange>& ranges) {
  const uint64_t elf_class = r.data[4];
  if ((elf_class != 1 && elf_class != 2) || r.data[5] != 1) return;
  const uint64_t machine = r.u(18, 2);
  if (machine != 3 && machine != 62) return;
  const bool wide = elf_class == 2;
  // The section header table's offset, entry size and count, at their 32- or 64-bit header
  // positions. A zero offset or entry size skips the loop, and the whole file then counts as code.
  const uint64_t table = wide ? r.u(0x28, 8) : r.u(0x20, 4);
  const uint64_t entry_size = r.u(wide ? 0x3A : 0x2E, 2);
  const uint64_t count = r.u(wide ? 0x3C : 0x30, 2);
  bool listed = false;
  for (uint64_t i = 0; table && entry_size && i < count; i++) {
    const uint64_t s = table + entry_size * i;
    const uint64_t type = r.u(s + 4, 4);
    // Null entries do not count as listed sections, so a table holding only those also makes the
    // whole file code.
    if (type == 0) continue;
    listed = true;
    const uint64_t flags = wide ? r.u(s + 8, 8) : r.u(s + 8, 4);
    // Executable, and with bytes in the file.
    if (!(flags & 4) || type == 8) continue;
    add_range(ranges, wide ? r.u(s + 24, 8) : r.u(s + 16, 4), wide ? r.u(s + 32, 8) : r.u(s + 20, 4), r.size);
  }
  if (!listed) add_range(ranges, 0, r.size, r.size);
}

// Block lengths that keep whole samples (and rows) together.
uint32_t granule(const std::vector<FilterParams>& chain, uint32_t max) {
  // g is the least common multiple of each filter's unit: channels for byte_delta and
  // audio_predict, the row stride r0 - 3 for rgb_image (3 when the stride exceeds max / 4), and 1
  // otherwise. Past max / 4 it falls back to 1. Example: delta on 2 channels then audio on 3 gives
  // 6.
  uint64_t g = 1;
  for (const FilterParams& p : chain) {
    uint64_t k = 1;
    switch (p.kind) {
      case StandardFilter::byte_delta:
      case StandardFilter::audio_predict:
        k = p.r0;
        break;
      case StandardFilter::rgb_image:
        k = p.r0 - 3 <= max / 4 ? p.r0 - 3 : 3;
        break;
      default:
        break;
    }
    g = std::lcm(g, k);
    if (g > max / 4) g = 1;
  }
  return static_cast<uint32_t>(g);
}

bool has_code_filter(const std::vector<FilterParams>& chain) {
  for (const FilterParams& p : chain) {
    if (p.kind == StandardFilter::x86_call || p.kind == StandardFilter::x86_call_jump ||
        p.kind == StandardFilter::ia64_branch) {
      return true;
    }
  }
  return false;
}

// One block through the chain in the packing direction: stages[0] is the
// data, stages[j + 1] what filter j makes of stages[j] (and so what the
// module's filter j takes). When a stage reaches its filter's limit, returns
// false and a smaller block length that would have kept it below.
bool run_chain(const std::vector<FilterParams>& chain, const uint8_t* data, uint32_t n, uint32_t position,
               std::vector<std::vector<uint8_t>>& stages, uint32_t& shorter) {
  stages.assign(1, std::vector<uint8_t>(data, data + n));
  shorter = n;
  for (const FilterParams& p : chain) {
    stages.push_back(forward_filter(p, stages.back().data(), stages.back().size(), position));
    const uint64_t limit = filter_length_limit(p.kind);
    const uint64_t size = stages.back().size();
    // Scales n by the overshoot, in 64 bits. Example: capital_escape (limit 0x1E000) turns 0x1DFFF
    // bytes into 0x20000, giving shorter = 0x1DFFF * 0x1DFFF / 0x20000 = 115198.
    if (size >= limit) shorter = std::min<uint32_t>(shorter, static_cast<uint32_t>(n * (limit - 1) / size));
  }
  return shorter == n;
}

}  // namespace

std::vector<ByteRange> x86_code_ranges(const uint8_t* data, size_t size) {
  std::vector<ByteRange> ranges;
  // Shorter inputs cannot hold the headers read below; this also keeps the direct reads of data[0]
  // to data[5] inside the file.
  if (size < 0x40) return ranges;
  const Reader r{data, size};
  if (data[0] == 'M' && data[1] == 'Z') pe_code(r, ranges);
  if (data[0] == 0x7F && data[1] == 'E' && data[2] == 'L' && data[3] == 'F') elf_code(r, ranges);
  std::sort(ranges.begin(), ranges.end(),
            [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
  std::vector<ByteRange> merged;
  for (const ByteRange& range : ranges) {
    // Sorted by start, a range that begins at or before the previous end is folded into it, so the
    // result is disjoint and in file order, as the gap copying in apply_filters needs.
    if (!merged.empty() && range.begin <= merged.back().end) {
      merged.back().end = std::max(merged.back().end, range.end);
    } else {
      merged.push_back(range);
    }
  }
  return merged;
}

FilteredFile apply_filters(const FilterChoice& choice, const uint8_t* data, size_t size) {
  std::vector<ByteRange> ranges;
  std::vector<FilterParams> chain = choice.chain;
  if (!chain.empty()) {
    if (size > 0) ranges.push_back({0, size});
  } else if (choice.executables) {
    ranges = x86_code_ranges(data, size);
    chain.push_back({kExecutableFilter});
  }
  FilteredFile out;
  // No chain asked for and not an executable, or no code found: the empty result tells the caller
  // to pack the file as it is.
  if (ranges.empty()) return out;

  // The largest block every filter of the chain takes.
  uint32_t max = 0xFFFFFFFF;
  // max becomes the longest length every filter takes, then is rounded down to a multiple of step.
  for (const FilterParams& p : chain) max = std::min(max, filter_length_limit(p.kind) - 1);
  const uint32_t step = granule(chain, max);
  max -= max % step;
  const bool code = has_code_filter(chain);

  out.bytes.reserve(size + size / 16);
  uint64_t pos = 0;
  std::vector<std::vector<uint8_t>> stages;
  for (const ByteRange& range : ranges) {
    out.bytes.insert(out.bytes.end(), data + pos, data + range.begin);
    pos = range.begin;
    // Once a code block would start at kCodePositionLimit the loop stops; the later gap copies and
    // the final copy after the loop then carry the rest of the file unfiltered.
    while (pos < range.end && !(code && pos >= kCodePositionLimit)) {
      uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(range.end - pos, max));
      uint32_t shorter = 0;
      while (!run_chain(chain, data + pos, n, static_cast<uint32_t>(pos), stages, shorter)) {
        // Escapes made a stage too long: shrink in proportion (escapes are
        // not spread evenly, so a little more, and again if need be).
        n = shorter > step + 64 ? shorter - 64 : 1;
        if (n > step) n -= n % step;
      }
      // start is the offset in the window data, while run_chain gets pos, the offset in the
      // original file, as the position the code filters see.
      const uint32_t start = static_cast<uint32_t>(out.bytes.size());
      // Records go in the module's order, last chain filter first, so its length is that of the
      // window bytes; each next record's length is stages[j + 1].size(), the previous module
      // filter's output. All share one start.
      for (size_t j = chain.size(); j-- > 0;) {
        out.blocks.push_back({start, static_cast<uint32_t>(stages[j + 1].size()), chain[j]});
      }
      out.bytes.insert(out.bytes.end(), stages.back().begin(), stages.back().end());
      pos += n;
    }
  }
  out.bytes.insert(out.bytes.end(), data + pos, data + size);
  return out;
}

std::string parse_filter_switch(const std::string& text, FilterChoice& choice) {
  std::vector<std::string> parts;
  size_t from = 0;
  // Splits at every colon: "rgb:3000:1" gives "rgb", "3000" and "1", and an empty text gives one
  // empty name, which is reported as unknown.
  for (;;) {
    const size_t colon = text.find(':', from);
    parts.push_back(text.substr(from, colon - from));
    if (colon == std::string::npos) break;
    from = colon + 1;
  }
  const std::string& name = parts[0];
  std::vector<uint32_t> numbers;
  for (size_t i = 1; i < parts.size(); i++) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(parts[i].c_str(), &end, 10);
    // strtoul accepts a leading minus sign, so that is refused here, as are empty or partly
    // numeric parts.
    if (parts[i].empty() || *end != 0 || parts[i][0] == '-' || v >= 0x1E000) {
      return "bad number in -mf" + text;
    }
    numbers.push_back(static_cast<uint32_t>(v));
  }
  auto takes = [&](size_t least, size_t most) { return numbers.size() >= least && numbers.size() <= most; };
  FilterParams p;
  // "none" only turns off the automatic executable filter; filters asked for earlier stay in the
  // chain. A name with a number count outside what takes allows falls through to the
  // unknown-filter error.
  if (name == "none" && takes(0, 0)) {
    choice.executables = false;
    return "";
  } else if (name == "e8" && takes(0, 0)) {
    p.kind = StandardFilter::x86_call;
  } else if (name == "e8e9" && takes(0, 0)) {
    p.kind = StandardFilter::x86_call_jump;
  } else if (name == "itanium" && takes(0, 0)) {
    p.kind = StandardFilter::ia64_branch;
  } else if (name == "delta" && takes(1, 1)) {
    p = {StandardFilter::byte_delta, numbers[0]};
  } else if (name == "audio" && takes(1, 1)) {
    p = {StandardFilter::audio_predict, numbers[0]};
  } else if (name == "rgb" && takes(1, 2)) {
    // "rgb:3000:1" gives r0 3003 and r1 1; without a second number r1 is 0.
    p = {StandardFilter::rgb_image, numbers[0] + 3, numbers.size() > 1 ? numbers[1] : 0};
    if (p.r1 > 2) return "-mfrgb: the first pixel starts at 0, 1 or 2";
  } else if (name == "upcase" && takes(0, 0)) {
    p.kind = StandardFilter::capital_escape;
  } else {
    return "unknown filter -mf" + text;
  }
  if (!filter_params_valid(p)) return "bad parameters in -mf" + text;
  choice.chain.push_back(p);
  return "";
}

}  // namespace jaxpack
