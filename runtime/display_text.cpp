#include "runtime/display_text.h"

namespace {
#ifdef _WIN32
constexpr DisplayCharset kAnsiCharset = DisplayCharset::ansi;
#else
constexpr DisplayCharset kAnsiCharset = DisplayCharset::utf8;
#endif

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Bytes in a well-formed UTF-8 character at p that is no C1 control (no
// overlong form, no surrogate, nothing above U+10FFFF); 0 when there is none.
size_t printable_utf8_length(const unsigned char* p) {
  const unsigned char b = p[0];
  size_t length;
  unsigned value;
  unsigned minimum;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2, value = b & 0x1Fu, minimum = 0xA0;  // U+0080..U+009F are C1 controls
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3, value = b & 0x0Fu, minimum = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4, value = b & 0x07u, minimum = 0x10000;
  } else {
    return 0;
  }
  for (size_t i = 1; i < length; i++) {
    if (!is_continuation(p[i])) return 0;  // also stops at the terminator
    value = value << 6 | (p[i] & 0x3Fu);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

// Bytes of the character at p that may be shown as they are; 0 for a byte
// to escape.
size_t shown_length(const unsigned char* p, DisplayCharset charset) {
  const unsigned char b = p[0];
  if (b < 0x20 || b == 0x7F) return 0;
  if (b < 0x80) return 1;
  switch (charset) {
    case DisplayCharset::ascii:
      return 0;
    case DisplayCharset::utf8:
      return printable_utf8_length(p);
    case DisplayCharset::ansi:
      break;
  }
  return 1;
}
}  // namespace

size_t escape_for_display(const char* text, char* out, size_t out_size, DisplayCharset charset) {
  if (out_size == 0) return 0;
  if (charset == DisplayCharset::ansi) charset = kAnsiCharset;
  static const char kHex[] = "0123456789ABCDEF";
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
  size_t used = 0;
  while (*p != 0) {
    const size_t shown = shown_length(p, charset);
    const size_t needed = shown != 0 ? shown : 4;
    if (used + needed > out_size - 1) break;
    if (shown != 0) {
      for (size_t i = 0; i < shown; i++) out[used++] = static_cast<char>(p[i]);
      p += shown;
    } else {
      out[used++] = '\\';
      out[used++] = 'x';
      out[used++] = kHex[*p >> 4];
      out[used++] = kHex[*p & 0x0F];
      p++;
    }
  }
  out[used] = 0;
  return used;
}
