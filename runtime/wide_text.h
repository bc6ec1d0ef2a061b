#pragma once
#include <cstdint>

// Terminated UTF-16 texts, with the same conventions as the byte texts.
int wide_length(const char16_t* s);
char16_t* wide_copy(char16_t* dst, const char16_t* src);
// Up to and including the terminator, at most n units; unterminated when n
// is reached first.
char16_t* wide_copy_n(char16_t* dst, const char16_t* src, int n);
char16_t* wide_append(char16_t* dst, const char16_t* src);

// First or last occurrence of unit c (the terminator itself for c == 0), or
// null; first occurrence of any unit of set, or null.
const char16_t* wide_find(const char16_t* s, char16_t c);
const char16_t* wide_find_last(const char16_t* s, char16_t c);
const char16_t* wide_find_any(const char16_t* s, const char16_t* set);
inline char16_t* wide_find(char16_t* s, char16_t c) {
  return const_cast<char16_t*>(wide_find(static_cast<const char16_t*>(s), c));
}
inline char16_t* wide_find_last(char16_t* s, char16_t c) {
  return const_cast<char16_t*>(wide_find_last(static_cast<const char16_t*>(s), c));
}
inline char16_t* wide_find_any(char16_t* s, const char16_t* set) {
  return const_cast<char16_t*>(wide_find_any(static_cast<const char16_t*>(s), set));
}

// The run of decimal digits at the start of s, as parse_decimal.
int32_t wide_parse_decimal(const char16_t* s);
