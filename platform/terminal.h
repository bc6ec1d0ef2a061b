#pragma once
#include <cstddef>

// The controlling terminal of a console run, for the terminal front end.
// POSIX only.
namespace platform {

// Whether standard input and standard output are both terminals.
bool stdin_is_terminal();
bool stdout_is_terminal();

// Columns of the terminal on standard output; 80 when unknown.
int terminal_width();

// Writes text to standard output as it stands (no line end added) and
// flushes it.
void write_terminal(const char* text);

// Writes prompt, then reads one line from standard input into out (size
// bytes, at least 1), without its line end. With echo false the typed
// characters are not shown (the echo is off before the prompt appears) and
// the terminal's echo is back on when this returns, also after a cancel
// signal. False at the end of input, or once a cancel signal arrived.
bool read_terminal_line(const char* prompt, char* out, size_t size, bool echo);

}  // namespace platform
