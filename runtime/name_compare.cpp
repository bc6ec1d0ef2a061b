#include "runtime/name_compare.h"

#include "platform/text.h"

namespace {
int clamped_length(const char* s, size_t n) {
  size_t length = 0;
  while (length < n && s[length] != 0) length++;
  // Names are far below 2 GB; the clamp only keeps the platform call honest.
  return length > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(length);
}
}  // namespace

int compare_nocase(const char* a, const char* b) { return platform::compare_nocase(a, -1, b, -1); }

int compare_nocase_n(const char* a, const char* b, size_t n) {
  // The locale comparison takes counts literally and would read past a short
  // text's terminator, so each count stops at its text's end.
  return platform::compare_nocase(a, clamped_length(a, n), b, clamped_length(b, n));
}

bool is_plain_ascii(const char* text) {
  for (; *text != 0; text++) {
    unsigned char c = static_cast<unsigned char>(*text);
    if (c < 32 || c > 127) return false;
  }
  return true;
}

bool is_plain_ascii(const char16_t* text) {
  for (; *text != 0; text++)
    if (*text < 32 || *text > 127) return false;
  return true;
}
