#pragma once
#include <cstddef>

// UTF-16 to UTF-8 for the documents the browser reads. Surrogate pairs give
// four bytes; a surrogate without its partner becomes U+FFFD.

// The length of the UTF-8 form of the terminated text, terminator not counted.
size_t utf8_length(const char16_t* wide);
// Writes the UTF-8 form with its terminator (utf8_length + 1 bytes).
void encode_utf8(const char16_t* wide, char* out);
