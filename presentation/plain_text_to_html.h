#pragma once
#include <cstddef>

// Plain text as the body of an HTML document: a style block in front, a run
// of k line breaks (CR LF, k >= 2) becomes k - 1 "<br>", a blank after a blank
// becomes "&nbsp;", everything else stays (a single CR LF shows as a blank).

// The style block put in front of the converted text.
inline constexpr char kPlainTextStyle[] = "<style>body{font-family:\"Arial\";font-size:12;}</style>";

// The length of the converted text, terminator not counted.
size_t plain_text_html_length(const char* text);

// Converts text in place. capacity is the size of the buffer holding it;
// when the result with its terminator does not fit there (see
// plain_text_html_length), or memory is short, the text stays as it was and
// the result is false.
bool plain_text_to_html(char* text, size_t capacity);
