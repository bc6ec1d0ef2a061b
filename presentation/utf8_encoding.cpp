/*
 * Encodes UTF-16 as UTF-8 with two shared helpers: next_code_point reads one code point, joining a
 * surrogate pair, and put_code_point counts its bytes, writing them too when given a buffer.
 * Because utf8_length and encode_utf8 both walk the text through these same helpers, the measured
 * size always matches what is written.
 */
#include "presentation/utf8_encoding.h"

#include <cstdint>

namespace {
constexpr char32_t kReplacement = 0xFFFD;

bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The code point at wide[i]; advances i past it.
char32_t next_code_point(const char16_t* wide, size_t& i) {
  const char16_t unit = wide[i++];
  // A high surrogate at the end meets the terminator, which is no low surrogate, so i never moves
  // past it.
  if (is_high_surrogate(unit) && is_low_surrogate(wide[i])) {
    const char32_t low = wide[i++];
    // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
  }
  if (is_high_surrogate(unit) || is_low_surrogate(unit)) return kReplacement;
  return unit;
}

// Writes the UTF-8 bytes of c to out when out is set; their count.
size_t put_code_point(char32_t c, char* out) {
  uint8_t bytes[4];
  size_t n;
  if (c < 0x80) {
    bytes[0] = static_cast<uint8_t>(c);
    n = 1;
  } else if (c < 0x800) {
    // Example: U+00E9 gives 0xC3 0xA9.
    bytes[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
    bytes[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    n = 2;
  } else if (c < 0x10000) {
    bytes[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
    bytes[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
    bytes[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    n = 3;
  } else {
    bytes[0] = static_cast<uint8_t>(0xF0 | (c >> 18));
    bytes[1] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
    bytes[2] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
    bytes[3] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    n = 4;
  }
  if (out)
    for (size_t k = 0; k < n; k++) out[k] = static_cast<char>(bytes[k]);
  return n;
}
}  // namespace

size_t utf8_length(const char16_t* wide) {
  size_t length = 0;
  for (size_t i = 0; wide[i];) length += put_code_point(next_code_point(wide, i), nullptr);
  return length;
}

void encode_utf8(const char16_t* wide, char* out) {
  size_t n = 0;
  for (size_t i = 0; wide[i];) n += put_code_point(next_code_point(wide, i), out + n);
  out[n] = 0;
}
