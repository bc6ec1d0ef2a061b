#pragma once

// A message as one line for the message pane or a terminal: its text with
// the argument filled in, the argument (a name, mostly) escaped for display
// so that it can neither drive the terminal nor start a line of its own.

// Room for a line: platform::format writes at most 1024 characters.
constexpr int kMessageLineSize = 1025;

// The message's built-in English text (what is shown before the installer's
// face with its translations exists, and by the archiver's own extraction);
// false, with an empty line, when the id has none.
bool format_message_line(int message_id, const char* arg, char* line);
// The same with a text of the module's own ("Extracting %s").
void format_display_line(const char* text, const char* arg, char* line);
