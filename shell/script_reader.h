#pragma once

// Reading the installation script: the archive comment, a terminated 8-bit
// text in the ANSI code page. Positions point into that text; none (null)
// means the end. Nothing here allocates except read_script_block.

// Size of every working buffer of the script (a line, the command word, the
// argument, one field): a line holds at most kScriptLineSize - 1 characters.
// A longer line is cut there; the rest of it is skipped, so the next read
// still starts at the next line.
constexpr int kScriptLineSize = 4096;
// Size of a text block, terminator included. A longer block is cut there.
constexpr int kScriptBlockSize = 65536;

// Reads the line at position into line (kScriptLineSize bytes). A line feed,
// a carriage return, or a carriage return and line feed end it; a carriage
// return takes the character after it along only when that is the line feed.
// With argument (kScriptLineSize bytes), the line is split at its first "=":
// line keeps the command word before it, argument receives the rest with its
// %NAME% references expanded from the environment; without an "=" argument
// is empty. has_argument, when given, tells whether there was an "=".
// Nothing is trimmed. Returns the position of the next line, or null when
// there is no line at position.
const char* read_script_line(const char* position, char* line, char* argument, bool* has_argument);

// Copies the next comma-separated field of an argument into field
// (kScriptLineSize bytes, cut to fit). A comma inside double quotes belongs
// to the field; a double quote opens such a stretch only when another one
// follows; two double quotes in a row are one literal quote, except as a
// whole empty field (""). Blanks and tabs after a comma are skipped. Returns
// the position of the following field (the end of the text after the last
// field), or null with an empty field when nothing is left.
const char* split_script_field(const char* position, char* field);

// The text block that starts at position (the line after the command's
// line), as a new heap text (kScriptBlockSize bytes, mem_free by the
// caller): lines beginning with "{" before the first kept line are skipped,
// a line beginning with "}" or the end of the text ends the block, and every
// other line is kept without its trailing spaces and with CR LF after it.
// Block lines are not expanded. Running out of memory is fatal.
char* read_script_block(const char* position);

// In place: a backslash and "n" become a line feed, two backslashes one
// backslash; every other character, double-byte ones included, stays.
void unescape_message_text(char* text);
