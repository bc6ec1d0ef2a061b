#pragma once
#include <cstddef>

// Taking archived paths apart. Narrow paths are in the ANSI code page and are
// stepped one character at a time, so the trail byte of a double-byte
// character is never taken for a separator or a dot. Both slashes separate
// folders everywhere; a colon marks a drive only as the second character.
// Nothing here allocates: results point into the argument or are written to
// the caller's buffer.

// Every name and path buffer of the module holds this many characters,
// terminator included.
constexpr int kNameBufferSize = 1024;

inline bool is_separator(char c) { return c == '\\' || c == '/'; }
inline bool is_separator(char16_t c) { return c == u'\\' || c == u'/'; }

// The character after the last separator; without a separator, what follows
// a leading drive ("C:name" gives "name"), otherwise the path itself.
const char* name_part(const char* path);
inline char* name_part(char* path) { return const_cast<char*>(name_part(static_cast<const char*>(path))); }
const char16_t* name_part_w(const char16_t* path);
inline char16_t* name_part_w(char16_t* path) {
  return const_cast<char16_t*>(name_part_w(static_cast<const char16_t*>(path)));
}

// Everything before name_part, its separator included ("dir\file" gives
// "dir\", "file" gives ""). A folder part that does not fit in out_size
// bytes gives an empty out.
void folder_part(const char* path, char* out, size_t out_size);

// Cuts path at its name part in place. The separator before the name goes
// too, except where it is the root: "C:\name" -> "C:\", "\name" -> "\",
// "dir\name" -> "dir", "C:name" -> "C:".
void remove_name_part(char* path);

// The last character of text (its lead byte when it is a double-byte
// character), or text itself when it is empty.
const char* last_char(const char* text);
inline char* last_char(char* text) { return const_cast<char*>(last_char(static_cast<const char*>(text))); }

// The last dot of the name part, or null: a dot in a folder name never makes
// an extension.
const char* extension_of(const char* path);
inline char* extension_of(char* path) {
  return const_cast<char*>(extension_of(static_cast<const char*>(path)));
}
// The path has an extension and it equals ext, case-blind in the user's
// locale ("txt" rather than ".txt").
bool has_extension(const char* path, const char* ext);

// "*" or "?" in the wide name when it is given and non-empty, otherwise in
// the narrow one (which may then be null too).
bool has_wildcards(const char* narrow, const char16_t* wide = nullptr);

// A letter A..Z in either case, then a colon.
bool is_drive_path(const char* path);

// The root a path is anchored to: "d:\" for a drive path (the letter as it
// stands), "\\server\share\" for a UNC path (the whole path when nothing
// follows the share), empty for anything else, including "\\server" alone.
// A root that does not fit in out_size bytes gives an empty out.
void path_root(const char* path, char* out, size_t out_size);

// Turns forward slashes into backslashes, in place when out is null or path
// itself, otherwise into out, which is left empty when the path does not fit
// in out_size bytes. Returns the converted text.
char* to_backslashes(char* path, char* out = nullptr, size_t out_size = 0);
