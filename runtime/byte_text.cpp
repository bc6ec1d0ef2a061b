/*
 * The byte-text helpers that are not inline: a bounded copy, equality comparisons that turn any
 * difference into -1, decimal parsing, and formatting passed on to the platform.
 */
#include "runtime/byte_text.h"

#include "platform/text.h"

char* str_copy_n(char* dst, const char* src, int n) {
  for (int i = 0; i < n; i++) {
    dst[i] = src[i];
    if (src[i] == 0) break;
  }
  return dst;
}

int str_compare(const char* a, const char* b) { return std::strcmp(a, b) == 0 ? 0 : -1; }

int str_compare_n(const char* a, const char* b, int n) {
  // A count of zero or less compares nothing and reports equal.
  if (n <= 0) return 0;
  return std::strncmp(a, b, static_cast<size_t>(n)) == 0 ? 0 : -1;
}

int mem_compare(const void* a, const void* b, int n) {
  if (n <= 0) return 0;
  return std::memcmp(a, b, static_cast<size_t>(n)) == 0 ? 0 : -1;
}

int32_t parse_decimal(const char* s) {
  // Unsigned arithmetic: the wrap on overflow is then defined behaviour.
  uint32_t value = 0;
  // Example: "4294967296" wraps to 0, and "12a" stops at 'a', giving 12.
  for (; is_digit(static_cast<unsigned char>(*s)); s++) value = value * 10 + (*s - '0');
  return static_cast<int32_t>(value);
}

int format_text_v(char* out, const char* format, va_list args) {
  return platform::format_v(out, format, args);
}

int format_text(char* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = platform::format_v(out, format, args);
  va_end(args);
  return n;
}
