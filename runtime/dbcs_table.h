#pragma once
#include <cstdint>

// Lead bytes of the ANSI code page, for stepping through narrow texts one
// character at a time. Filled once at start-up (build_dbcs_table); until
// then, and on code pages without double-byte characters, every character is
// one byte.
struct DbcsTable {
  bool lead[256] = {};
  bool multibyte = false;
};

DbcsTable& dbcs_table();
void build_dbcs_table();

// The character after the one at p. A lead byte followed by the terminator
// counts as one byte, so stepping never passes the end of the text.
inline const char* next_char(const char* p) {
  const DbcsTable& t = dbcs_table();
  if (t.multibyte && t.lead[static_cast<uint8_t>(*p)] && p[1] != 0) return p + 2;
  return p + 1;
}
inline char* next_char(char* p) { return const_cast<char*>(next_char(static_cast<const char*>(p))); }
