// Arbitrary bytes as a UTF-8 text, decoded into buffers of several sizes:
// the decoder must stay inside the text and inside n units, always leave a
// terminator within those n units, and a smaller buffer must only ever cut
// the result short, never change it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "runtime/text_conversion.h"

namespace {
// Decodes into exactly n units, so that the sanitizer catches a write past
// them, and returns the units before the terminator.
std::vector<char16_t> decode(const char* text, int n) {
  std::vector<char16_t> out(static_cast<size_t>(n));
  utf8_to_wide(text, out.data(), n);
  int terminator = 0;
  while (terminator < n && out[terminator] != 0) terminator++;
  if (terminator == n) std::abort();
  out.resize(static_cast<size_t>(terminator));
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  // The decoder reads a terminated text; an embedded zero just ends it early.
  std::vector<char> text(data, data + size);
  text.push_back(0);
  // Every byte gives at most one unit, so size + 1 units always suffice.
  const std::vector<char16_t> full = decode(text.data(), static_cast<int>(size) + 1);
  if (full.size() > size) std::abort();
  const int sizes[] = {1, 2, 3, 5, 64, static_cast<int>(size) / 2 + 1};
  for (int n : sizes) {
    const std::vector<char16_t> part = decode(text.data(), n);
    if (part.size() > full.size()) std::abort();
    for (size_t i = 0; i < part.size(); i++) {
      if (part[i] != full[i]) std::abort();
    }
  }
  return 0;
}
