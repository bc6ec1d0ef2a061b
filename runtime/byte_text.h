#pragma once
#include <cstdarg>
#include <cstdint>
#include <cstring>

// Terminated narrow texts and raw memory. Lengths and counts are signed
// 32-bit like the rest of the module.
//
// The equality comparisons return 0 for equal and -1 otherwise, never 1:
// callers only ever test for zero, and ordering is the locale's business
// (compare_nocase), not a byte comparison's.

inline int str_length(const char* s) { return static_cast<int>(std::strlen(s)); }
inline char* str_copy(char* dst, const char* src) { return std::strcpy(dst, src); }
inline char* str_append(char* dst, const char* src) { return std::strcat(dst, src); }

// Copies up to and including the terminator, but at most n bytes; when n is
// reached first the copy is left unterminated. Unlike strncpy it never pads
// the rest of dst with zeros.
char* str_copy_n(char* dst, const char* src, int n);

// First or last occurrence of byte c (the terminator itself for c == 0), or
// null; first occurrence of any byte of set, or null.
inline const char* str_find(const char* s, char c) { return std::strchr(s, c); }
inline char* str_find(char* s, char c) { return std::strchr(s, c); }
inline const char* str_find_last(const char* s, char c) { return std::strrchr(s, c); }
inline char* str_find_last(char* s, char c) { return std::strrchr(s, c); }
inline const char* str_find_any(const char* s, const char* set) { return std::strpbrk(s, set); }
inline char* str_find_any(char* s, const char* set) { return std::strpbrk(s, set); }

int str_compare(const char* a, const char* b);
int str_compare_n(const char* a, const char* b, int n);  // at most n characters
int mem_compare(const void* a, const void* b, int n);

inline void* mem_fill(void* dst, int value, int n) { return std::memset(dst, value, n); }
inline void* mem_copy(void* dst, const void* src, int n) { return std::memcpy(dst, src, n); }
inline void* mem_move(void* dst, const void* src, int n) { return std::memmove(dst, src, n); }

// The value of the run of decimal digits at the start of s, 0 when there is
// none. No sign, no leading spaces; a value past 32 bits wraps around.
int32_t parse_decimal(const char* s);
inline bool is_digit(int c) { return c >= '0' && c <= '9'; }

// printf-style formatting into out by the platform's rules, at most 1024
// characters of output (out holds 1025 bytes); returns the length.
int format_text(char* out, const char* format, ...);
int format_text_v(char* out, const char* format, va_list args);
