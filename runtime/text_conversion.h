#pragma once
#include <cstdint>

// Conversions between the ANSI code page, UTF-16 and UTF-8, and the
// little-endian byte form of UTF-16 used inside archives.

// Whole terminated texts through the ANSI code page; characters it cannot
// hold become the platform's default character. False when the conversion
// failed or the result (with its terminator) does not fit; out is then not
// to be used. out_size counts bytes, out_units UTF-16 units.
bool wide_to_ansi(const char16_t* wide, char* out, int out_size);
bool ansi_to_wide(const char* text, char16_t* out, int out_units);

// Each unit as its low byte, then its high byte, up to and including the
// terminator, but at most n units.
void wide_to_le_bytes(const char16_t* wide, uint8_t* out, int n);
// Each unit from two bytes, low byte first, up to and including a zero unit,
// but at most n units.
void le_bytes_to_wide(const uint8_t* bytes, char16_t* out, int n);

// Decodes terminated UTF-8 into at most n units of out, terminator included
// (nothing is written when n < 1). Characters above U+FFFF become surrogate
// pairs. Decoding ends quietly at the first malformed sequence, at a
// character beyond U+10FFFF, or when the next character does not fit; what
// was decoded before it is kept and terminated. Overlong forms and encoded
// surrogates are taken as they come, as archives have always been read.
// True when the whole text was decoded.
bool utf8_to_wide(const char* src, char16_t* out, int n);
inline bool utf8_to_wide(const uint8_t* src, char16_t* out, int n) {
  return utf8_to_wide(reinterpret_cast<const char*>(src), out, n);
}
