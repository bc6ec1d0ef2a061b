/*
 * Walks a narrow text one character at a time with next_char and matches c only where it stands as
 * a single-byte character.
 */
#include "runtime/dbcs_search.h"

#include <cstring>

#include "runtime/dbcs_table.h"

const char* dbcs_find(const char* s, char c) {
  if (!dbcs_table().multibyte) return std::strchr(s, c);
  for (;;) {
    const char* next = next_char(s);
    // A match needs next == s + 1, so a lead byte equal to c is skipped together with its trail
    // byte.
    if (*s == c && next == s + 1) return s;
    if (*s == 0) return nullptr;
    s = next;
  }
}

const char* dbcs_find_last(const char* s, char c) {
  if (!dbcs_table().multibyte) return std::strrchr(s, c);
  const char* found = nullptr;
  for (;;) {
    const char* next = next_char(s);
    // Each later match overwrites found.
    if (*s == c && next == s + 1) found = s;
    if (*s == 0) return found;
    s = next;
  }
}
