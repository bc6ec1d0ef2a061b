#pragma once

// Byte searches that see only the single-byte characters of a narrow text:
// a lead byte and the byte after it are skipped together, so a trail byte
// that happens to equal c (a backslash, say, in many double-byte code pages)
// never matches. On code pages without double-byte characters they are the
// plain byte searches. c == 0 finds the terminator.
const char* dbcs_find(const char* s, char c);
const char* dbcs_find_last(const char* s, char c);
inline char* dbcs_find(char* s, char c) {
  return const_cast<char*>(dbcs_find(static_cast<const char*>(s), c));
}
inline char* dbcs_find_last(char* s, char c) {
  return const_cast<char*>(dbcs_find_last(static_cast<const char*>(s), c));
}
