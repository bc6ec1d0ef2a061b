#pragma once
#include <cstddef>

// Texts from outside (archived names above all) on their way to a terminal
// or a message line: a name must not be able to move the cursor, clear the
// screen, start a line of its own or show its letters in another order.
// Every control byte that could is written as \xNN (its byte value in
// hexadecimal); an invisible format character (a bidirectional mark,
// embedding, override or isolate, a zero-width character, a line or
// paragraph separator, and the like) as \uXXXX, or \UXXXXXXXX above U+FFFF
// (its code point in hexadecimal); everything else stays as it is.

enum class DisplayCharset {
  ascii,  // only printable ASCII stays
  utf8,   // also valid UTF-8 beyond ASCII, except the C1 controls U+0080..U+009F
  ansi,   // the module's ANSI code page: UTF-8 on POSIX; elsewhere every
          // byte from 0x80 up is a character (or part of one) and stays
};

// Copies text into out (out_size bytes, at least 1), terminated, escaping
// bytes below 0x20, 0x7F, as the charset says bytes from 0x80 up, and (in
// UTF-8) the invisible format characters. A result that does not fit is
// cut before an escape or character that would not fit whole. Returns the
// length of the result. Escaping an escaped text changes nothing.
size_t escape_for_display(const char* text, char* out, size_t out_size,
                          DisplayCharset charset = DisplayCharset::ansi);
// The same for a text of several lines that is shown as such (a message of
// the installer's own): its line ends stay.
size_t escape_lines_for_display(const char* text, char* out, size_t out_size,
                                DisplayCharset charset = DisplayCharset::ansi);

// Room for any name of a name buffer in its escaped form.
constexpr size_t kDisplayNameSize = 4 * 1024;
