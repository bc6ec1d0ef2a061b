// jaxpack reads the headers of every file it packs to find x86 code: the
// section tables of PE and ELF files, whatever their offsets and counts say.
// The ranges must stay inside the file, sorted and apart, and the filtered
// file must hold every byte once, with each block inside it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/jaxpack/filter_selection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact copy, so that ASan catches a read past the file.
  const std::vector<uint8_t> file(data, data + size);
  const std::vector<jaxpack::ByteRange> ranges = jaxpack::x86_code_ranges(file.data(), file.size());
  uint64_t last_end = 0;
  for (const jaxpack::ByteRange& r : ranges) {
    if (r.begin >= r.end || r.end > size || (last_end && r.begin <= last_end)) __builtin_trap();
    last_end = r.end;
  }
  const jaxpack::FilteredFile filtered = jaxpack::apply_filters({}, file.data(), file.size());
  if (ranges.empty() != filtered.blocks.empty()) __builtin_trap();
  if (!filtered.blocks.empty() && filtered.bytes.size() != size) __builtin_trap();
  for (const jaxpack::LzFilterBlock& b : filtered.blocks) {
    if (b.length == 0 || b.start + uint64_t{b.length} > filtered.bytes.size()) __builtin_trap();
  }
  return 0;
}
