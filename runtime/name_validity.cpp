/*
 * Checks names against characters the file system rejects, repairs them with "_", and splits off
 * ";digits" version suffixes. Narrow names step with next_char, so trail bytes are never tested as
 * characters of their own.
 */
#include "runtime/name_validity.h"

#include <cstring>

#include "runtime/dbcs_table.h"

namespace {
bool is_control(char c) { return static_cast<unsigned char>(c) < 32; }

// The c != 0 test keeps the terminator, which strchr would otherwise find, from counting as
// reserved.
bool is_reserved(char c) { return c != 0 && std::strchr("?*<>|\"", c) != nullptr; }

// A colon is a drive marker only as the second character; anywhere later it
// would open an alternate data stream.
bool is_late_colon(const char* name, const char* p) { return *p == ':' && p - name >= 2; }
}  // namespace

bool is_valid_name(const char* name) {
  if (*name == 0) return false;
  for (const char* p = name; *p != 0; p = next_char(p))
    if (is_late_colon(name, p) || is_control(*p) || is_reserved(*p)) return false;
  return true;
}

void replace_invalid_chars(char* name, bool all) {
  for (char* p = name; *p != 0; p = next_char(p)) {
    bool replace =
        is_late_colon(name, p) || *p == '?' || *p == '*' || (all && (is_control(*p) || is_reserved(*p)));
    if (replace) *p = '_';
  }
}

unsigned split_version(char* narrow, char16_t* wide, bool cut) {
  unsigned version = 0;
  char* mark = nullptr;
  for (char* p = narrow; *p != 0; p = next_char(p))
    if (*p == ';') mark = p;
  if (mark != nullptr) {
    // Digits are read up to the first non-digit: "a.txt;12" gives 12, "a;3b" gives 3, and a ";"
    // with no digits gives 0.
    for (const char* d = mark + 1; *d >= '0' && *d <= '9'; d++) version = version * 10 + (*d - '0');
    if (cut) *mark = 0;
  }
  if (wide != nullptr) {
    char16_t* wide_mark = nullptr;
    for (char16_t* p = wide; *p != 0; p++)
      if (*p == u';') wide_mark = p;
    if (wide_mark != nullptr) {
      unsigned wide_version = 0;
      for (const char16_t* d = wide_mark + 1; *d >= u'0' && *d <= u'9'; d++)
        wide_version = wide_version * 10 + (*d - u'0');
      // The narrow number wins; the wide one is used only when the narrow one gave 0.
      if (version == 0) version = wide_version;
      if (cut) *wide_mark = 0;
    }
  }
  return version;
}
