#pragma once
#include <cstddef>

// Texts from outside (archived names above all) on their way to a terminal
// or a message line: a name must not be able to move the cursor, clear the
// screen or start a line of its own. Every character that could is written
// as \xNN (its byte value in hexadecimal); everything else stays as it is.

enum class DisplayCharset {
  ascii,  // only printable ASCII stays
  utf8,   // also valid UTF-8 beyond ASCII, except the C1 controls U+0080..U+009F
  ansi,   // the module's ANSI code page: UTF-8 on POSIX; elsewhere every
          // byte from 0x80 up is a character (or part of one) and stays
};

// Copies text into out (out_size bytes, at least 1), terminated, escaping
// bytes below 0x20, 0x7F and, as the charset says, bytes from 0x80 up. A
// result that does not fit is cut before an escape or character that would
// not fit whole. Returns the length of the result.
size_t escape_for_display(const char* text, char* out, size_t out_size,
                          DisplayCharset charset = DisplayCharset::ansi);

// Room for any name of a name buffer in its escaped form.
constexpr size_t kDisplayNameSize = 4 * 1024;
