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

// Characters that print nothing of their own and yet change what a
// terminal or a text view shows: the bidirectional marks, embeddings,
// overrides and isolates (a name can show its letters in another order),
// the zero-width characters, the line and paragraph separators, and the
// invisible format characters of Unicode (soft hyphen, byte order mark, the
// interlinear annotation characters, the tag characters).
bool is_hidden_format(unsigned c) {
  return c == 0x00AD || c == 0x061C || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
         (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0xE0000 && c <= 0xE007F);
}

// The code point of a well-formed UTF-8 character of length bytes.
unsigned code_point(const unsigned char* p, size_t length) {
  unsigned value = length == 2 ? p[0] & 0x1Fu : length == 3 ? p[0] & 0x0Fu : p[0] & 0x07u;
  for (size_t i = 1; i < length; i++) value = value << 6 | (p[i] & 0x3Fu);
  return value;
}

// How the character at p is written: as it is, as \xNN (one byte), or as
// \uXXXX / \UXXXXXXXX (one whole character).
enum class Shown { as_is, byte_escape, character_escape };

Shown how_shown(const unsigned char* p, DisplayCharset charset, size_t* length) {
  const unsigned char b = p[0];
  *length = 1;
  if (b < 0x20 || b == 0x7F) return Shown::byte_escape;
  if (b < 0x80) return Shown::as_is;
  switch (charset) {
    case DisplayCharset::ascii:
      return Shown::byte_escape;
    case DisplayCharset::utf8:
      *length = printable_utf8_length(p);
      if (*length == 0) {
        *length = 1;
        return Shown::byte_escape;
      }
      return is_hidden_format(code_point(p, *length)) ? Shown::character_escape : Shown::as_is;
    case DisplayCharset::ansi:
      break;
  }
  return Shown::as_is;
}

size_t escape(const char* text, char* out, size_t out_size, DisplayCharset charset, bool keep_line_ends) {
  if (out_size == 0) return 0;
  if (charset == DisplayCharset::ansi) charset = kAnsiCharset;
  static const char kHex[] = "0123456789ABCDEF";
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
  size_t used = 0;
  while (*p != 0) {
    size_t length;
    Shown shown = how_shown(p, charset, &length);
    if (keep_line_ends && *p == '\n') shown = Shown::as_is;
    unsigned value = *p;
    int digits = 2;
    char marker = 'x';
    if (shown == Shown::character_escape) {
      value = code_point(p, length);
      digits = value > 0xFFFF ? 8 : 4;
      marker = value > 0xFFFF ? 'U' : 'u';
    }
    const size_t needed = shown == Shown::as_is ? length : 2 + static_cast<size_t>(digits);
    if (used + needed > out_size - 1) break;
    if (shown == Shown::as_is) {
      for (size_t i = 0; i < length; i++) out[used++] = static_cast<char>(p[i]);
    } else {
      out[used++] = '\\';
      out[used++] = marker;
      for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out[used++] = kHex[(value >> shift) & 0x0F];
    }
    p += length;
  }
  out[used] = 0;
  return used;
}
}  // namespace

size_t escape_for_display(const char* text, char* out, size_t out_size, DisplayCharset charset) {
  return escape(text, out, out_size, charset, false);
}

size_t escape_lines_for_display(const char* text, char* out, size_t out_size, DisplayCharset charset) {
  return escape(text, out, out_size, charset, true);
}
