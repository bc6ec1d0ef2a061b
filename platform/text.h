#pragma once
#include <cstdarg>
#include <cstdint>

// Code pages and locale-aware text operations. "Wide" texts are UTF-16 units
// (char16_t) on every platform. On Linux the ANSI code page is UTF-8 and the
// OEM code page is 437.
namespace platform {
// True when the ANSI code page has characters longer than one byte.
bool ansi_is_multibyte();
// True when byte c starts a double-byte character of the ANSI code page.
bool is_lead_byte(uint8_t c);

// Whole terminated text, terminator included. Return false on failure or
// when out is too small; out_size counts bytes (narrow) or units (wide).
// Characters the target cannot hold become the platform's default character
// (U+FFFD on Linux, where unpaired surrogates and invalid UTF-8 are the only
// such characters).
bool wide_to_ansi(const char16_t* wide, char* out, int out_size);
bool ansi_to_wide(const char* text, char16_t* out, int out_units);
// True when every byte of the terminated text belongs to a character of the
// ANSI code page, so that ansi_to_wide needs no default character for it
// (on Linux: the text is well-formed UTF-8).
bool is_valid_ansi(const char* text);

// OEM <-> ANSI conversion of a terminated text. src and dst may be the same
// buffer. The result is cut to dst_size bytes, terminator included, and is
// always terminated (nothing is written when dst_size < 1). On Linux the
// ANSI (UTF-8) form of an OEM text can be longer than the text; characters
// code page 437 cannot hold become '?'.
void oem_to_ansi(const char* src, char* dst, int dst_size);
void ansi_to_oem(const char* src, char* dst, int dst_size);

// Case-blind comparison in the user's locale over na and nb characters
// (-1 for "up to the terminator"; a count never reaches past a terminator):
// -1, 0 or 1.
int compare_nocase(const char* a, int na, const char* b, int nb);
// Upper case of one character of the ANSI code page.
uint8_t char_upper(uint8_t c);

// printf-style formatting into out with at most 1024 characters of output
// (wvsprintf rules: %s %d %u %x %c %08x and the like); returns the length.
int format_v(char* out, const char* format, va_list args);
int format(char* out, const char* format, ...);
}  // namespace platform
