#pragma once
#include <cstddef>

// Comparisons of names and masks the way the user reads them: case-blind in
// the user's locale, with a string sort (a hyphen is an ordinary character).
// Results are -1, 0 or 1.
int compare_nocase(const char* a, const char* b);

// The same over the first n characters of each text. A text shorter than n
// takes part with its whole length: nothing past a terminator is ever read.
int compare_nocase_n(const char* a, const char* b, size_t n);

// Every character is printable plain ASCII (32..127): such a name needs no
// code-page conversion and no wide form.
bool is_plain_ascii(const char* text);
bool is_plain_ascii(const char16_t* text);
