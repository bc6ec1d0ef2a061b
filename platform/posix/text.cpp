#include "platform/text.h"

#include <cstring>

// On Linux the ANSI code page is UTF-8 and the OEM code page is 437. UTF-8
// has no lead bytes in the double-byte sense (every UTF-8 sequence is
// self-synchronising: no trail byte can be mistaken for a separator), so
// the double-byte table stays empty and texts are stepped byte by byte.
//
// The default character for what cannot be converted is U+FFFD when the
// target is UTF-8 (an unpaired surrogate in a wide name, an invalid byte in
// a narrow one), and '?' when the target is code page 437.
namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Bytes 128..255 of code page 437.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Decodes one UTF-8 character from the bytes [p, end). Returns the number
// of bytes used (at least 1); an invalid or truncated sequence, an overlong
// form or an encoded surrogate yields *valid = false and uses one byte, so
// decoding resynchronises at the next byte.
int decode_utf8(const unsigned char* p, const unsigned char* end, char32_t* c, bool* valid) {
  const unsigned char b = p[0];
  *valid = true;
  if (b < 0x80) {
    *c = b;
    return 1;
  }
  int extra;
  char32_t value;
  char32_t minimum;
  if (b >= 0xC2 && b <= 0xDF) {
    extra = 1, value = b & 0x1F, minimum = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    extra = 2, value = b & 0x0F, minimum = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    extra = 3, value = b & 0x07, minimum = 0x10000;
  } else {
    *valid = false;
    *c = b;
    return 1;
  }
  if (end - p <= extra) {
    *valid = false;
    *c = b;
    return 1;
  }
  for (int i = 1; i <= extra; i++) {
    if ((p[i] & 0xC0) != 0x80) {
      *valid = false;
      *c = b;
      return 1;
    }
    value = value << 6 | (p[i] & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    *valid = false;
    *c = b;
    return 1;
  }
  *c = value;
  return extra + 1;
}

// Encodes c as UTF-8 into out (room for 4 bytes); returns the byte count.
int encode_utf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

int utf8_length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Simple case folding for the scripts names are commonly written in: ASCII,
// Latin-1, Latin Extended-A, Greek and Cyrillic. Full Unicode folding would
// need the Unicode tables; a name that differs only in the case of a rarer
// letter then compares as different, which at worst asks the user once more.
char32_t fold_case(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;
  if (c >= 0x100 && c <= 0x17F) {
    const bool odd_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    if (odd_upper) return (c & 1) ? c + 1 : c;
    if (c == 0x178) return 0xFF;
    return (c & 1) ? c : c + 1;
  }
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

size_t limited_length(const char* s, int n) {
  return n < 0 ? std::strlen(s) : strnlen(s, static_cast<size_t>(n));
}
}  // namespace

bool ansi_is_multibyte() { return false; }
bool is_lead_byte(uint8_t) { return false; }

bool wide_to_ansi(const char16_t* wide, char* out, int out_size) {
  int used = 0;
  for (;; wide++) {
    char32_t c = *wide;
    if (c >= 0xD800 && c <= 0xDBFF && wide[1] >= 0xDC00 && wide[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (wide[1] - 0xDC00);
      wide++;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    if (used + utf8_length(c) > out_size) return false;
    used += encode_utf8(c, out + used);
    if (c == 0) return true;
  }
}

bool is_valid_ansi(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + std::strlen(text);
  while (p < end) {
    char32_t c;
    bool valid;
    p += decode_utf8(p, end, &c, &valid);
    if (!valid) return false;
  }
  return true;
}

bool ansi_to_wide(const char* text, char16_t* out, int out_units) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + std::strlen(text);
  int used = 0;
  while (p < end) {
    char32_t c;
    bool valid;
    p += decode_utf8(p, end, &c, &valid);
    if (!valid) c = kReplacement;
    if (c >= 0x10000) {
      if (used + 2 > out_units) return false;
      out[used++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out[used++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      if (used + 1 > out_units) return false;
      out[used++] = static_cast<char16_t>(c);
    }
  }
  if (used + 1 > out_units) return false;
  out[used] = 0;
  return true;
}

void oem_to_ansi(const char* src, char* dst, int dst_size) {
  if (dst_size <= 0) return;
  // The UTF-8 form is longer than the OEM one, and names are converted in
  // place. So first find how much of the text fits, then convert from the
  // end backwards: each character is read before its longer form can
  // overwrite it.
  const unsigned char* in = reinterpret_cast<const unsigned char*>(src);
  size_t count = 0;
  size_t out_length = 0;
  for (; in[count] != 0; count++) {
    const int size = in[count] < 0x80 ? 1 : utf8_length(kCp437High[in[count] - 0x80]);
    if (out_length + size > static_cast<size_t>(dst_size) - 1) break;
    out_length += size;
  }
  size_t out_end = out_length;
  dst[out_end] = 0;
  for (size_t i = count; i-- > 0;) {
    const unsigned char b = in[i];
    if (b < 0x80) {
      dst[--out_end] = static_cast<char>(b);
      continue;
    }
    char encoded[4];
    const int size = encode_utf8(kCp437High[b - 0x80], encoded);
    out_end -= size;
    std::memcpy(dst + out_end, encoded, size);
  }
}

void ansi_to_oem(const char* src, char* dst, int dst_size) {
  if (dst_size <= 0) return;
  // Never longer than the UTF-8 form, so converting in place is safe going
  // forwards: a character is decoded before its single byte is written.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(src);
  const unsigned char* end = p + std::strlen(src);
  int used = 0;
  while (p < end && used < dst_size - 1) {
    char32_t c;
    bool valid;
    p += decode_utf8(p, end, &c, &valid);
    unsigned char oem = '?';
    if (valid && c < 0x80) {
      oem = static_cast<unsigned char>(c);
    } else if (valid) {
      for (int i = 0; i < 128; i++) {
        if (kCp437High[i] == c) {
          oem = static_cast<unsigned char>(0x80 + i);
          break;
        }
      }
    }
    dst[used++] = static_cast<char>(oem);
  }
  dst[used] = 0;
}

int compare_nocase(const char* a, int na, const char* b, int nb) {
  // A count never reaches past a terminator: callers compare a prefix of
  // one name's length against another name that may be shorter.
  const unsigned char* pa = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* pb = reinterpret_cast<const unsigned char*>(b);
  const unsigned char* end_a = pa + limited_length(a, na);
  const unsigned char* end_b = pb + limited_length(b, nb);
  while (pa < end_a && pb < end_b) {
    char32_t ca, cb;
    bool valid_a, valid_b;
    pa += decode_utf8(pa, end_a, &ca, &valid_a);
    pb += decode_utf8(pb, end_b, &cb, &valid_b);
    // Invalid bytes sort after every character and compare by value.
    ca = valid_a ? fold_case(ca) : 0x110000 + ca;
    cb = valid_b ? fold_case(cb) : 0x110000 + cb;
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (pa < end_a) return 1;
  if (pb < end_b) return -1;
  return 0;
}

uint8_t char_upper(uint8_t c) { return c >= 'a' && c <= 'z' ? c - 0x20 : c; }
}  // namespace platform
