// Decodes arbitrary packed names against an arbitrary narrow name and
// capacity, and checks that the result always ends within the capacity.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "archive/unicode_name_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // First byte: capacity (1 to 256, or the reader's 1024 when 0); second:
  // length of the narrow name; the rest is narrow name and packed bytes.
  const size_t capacity = data[0] == 0 ? 1024 : data[0];
  size_t narrow_size = data[1];
  data += 2;
  size -= 2;
  if (narrow_size > size) narrow_size = size;
  const std::vector<uint8_t> narrow(data, data + narrow_size);
  const std::vector<uint8_t> packed(data + narrow_size, data + size);
  std::vector<char16_t> out(capacity, 0xFFFF);
  decode_packed_unicode(narrow.data(), narrow.size(), packed.data(), packed.size(), capacity, out.data());
  bool terminated = false;
  for (char16_t c : out) terminated = terminated || c == 0;
  if (!terminated) __builtin_trap();
  return 0;
}
