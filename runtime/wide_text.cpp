/*
 * Works on terminated UTF-16 texts: the standard character traits give lengths and whole copies,
 * and plain loops do the bounded copy, the searches and the digit parsing. Each find treats the
 * terminator as a unit that can itself be found.
 */
#include "runtime/wide_text.h"

#include <string>

int wide_length(const char16_t* s) { return static_cast<int>(std::char_traits<char16_t>::length(s)); }

char16_t* wide_copy(char16_t* dst, const char16_t* src) {
  std::char_traits<char16_t>::copy(dst, src, std::char_traits<char16_t>::length(src) + 1);
  return dst;
}

char16_t* wide_copy_n(char16_t* dst, const char16_t* src, int n) {
  for (int i = 0; i < n; i++) {
    dst[i] = src[i];
    if (src[i] == 0) break;
  }
  return dst;
}

char16_t* wide_append(char16_t* dst, const char16_t* src) {
  wide_copy(dst + wide_length(dst), src);
  return dst;
}

const char16_t* wide_find(const char16_t* s, char16_t c) {
  for (;; s++) {
    if (*s == c) return s;
    if (*s == 0) return nullptr;
  }
}

const char16_t* wide_find_last(const char16_t* s, char16_t c) {
  const char16_t* found = nullptr;
  for (;; s++) {
    // found keeps being overwritten, so the last match before the terminator wins.
    if (*s == c) found = s;
    if (*s == 0) return found;
  }
}

const char16_t* wide_find_any(const char16_t* s, const char16_t* set) {
  for (; *s != 0; s++) {
    if (wide_find(set, *s) != nullptr) return s;
  }
  return nullptr;
}

int32_t wide_parse_decimal(const char16_t* s) {
  uint32_t value = 0;
  // The arithmetic is unsigned, so digits past 32 bits wrap modulo 2^32 rather than overflow:
  // "4294967297" gives 1.
  for (; *s >= u'0' && *s <= u'9'; s++) value = value * 10 + (*s - u'0');
  return static_cast<int32_t>(value);
}
