#include "runtime/text_conversion.h"

namespace {
bool is_continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// True when the count bytes at p are all continuation bytes. Checked one at
// a time, so a terminator among them stops the look-ahead before it reads
// past the end of the text.
bool continuations_follow(const uint8_t* p, int count) {
  for (int i = 0; i < count; i++) {
    if (!is_continuation(p[i])) return false;
  }
  return true;
}

// Ends a decoding that could not take the whole text.
bool stop(char16_t* out) {
  *out = 0;
  return false;
}
}  // namespace

bool utf8_to_wide(const char* text, char16_t* out, int n) {
  // A buffer of no units cannot even hold the terminator.
  if (n < 1) return text[0] == 0;
  const uint8_t* src = reinterpret_cast<const uint8_t*>(text);
  int room = n - 1;
  while (*src != 0) {
    const uint8_t b = *src++;
    uint32_t c;
    if (b < 0x80) {
      c = b;
    } else if (b >= 0xC0 && b <= 0xDF) {
      if (!continuations_follow(src, 1)) return stop(out);
      c = (b & 0x1Fu) << 6 | (src[0] & 0x3Fu);
      src += 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      if (!continuations_follow(src, 2)) return stop(out);
      c = (b & 0x0Fu) << 12 | (src[0] & 0x3Fu) << 6 | (src[1] & 0x3Fu);
      src += 2;
    } else if (b >= 0xF0 && b <= 0xF7) {
      if (!continuations_follow(src, 3)) return stop(out);
      c = (b & 0x07u) << 18 | (src[0] & 0x3Fu) << 12 | (src[1] & 0x3Fu) << 6 | (src[2] & 0x3Fu);
      src += 3;
    } else {
      return stop(out);  // a stray continuation byte or 0xF8..0xFF
    }
    if (--room < 0) return stop(out);
    if (c <= 0xFFFF) {
      *out++ = static_cast<char16_t>(c);
    } else {
      if (--room < 0 || c > 0x10FFFF) return stop(out);
      *out++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
  }
  *out = 0;
  return true;
}
