#pragma once
#include <cstddef>

#include "runtime/name_parts.h"

// Archived names are outside input: before one is joined to the destination
// folder, everything that could anchor it elsewhere is taken off.

// Drops what would lead out of the destination: everything up to the last
// parent reference inside the path ("a\..\..\b\file" -> "b\file"), drive
// letters, "\\server\share" and "\\?\C:" prefixes, and leading runs of
// separators and dots ("..\..\file" -> "file", while "...name" stays). The
// name ".." gives an empty text. Returns a pointer into path, or, when out
// is given, out holding a copy of at most 1023 characters; out may be path
// itself, and the kept part then moves to its start.
//
// This is the classic, prefix-only rule that masks are compared with; it
// does not look at the end of the path ("a\.." stays). Extraction uses
// make_safe_relative_path.
const char* strip_unsafe_prefix(const char* path, char* out = nullptr, size_t out_size = kNameBufferSize);
const char16_t* strip_unsafe_prefix_w(const char16_t* path, char16_t* out = nullptr,
                                      size_t out_size = kNameBufferSize);

// Turns an archived name (narrow, and wide when the archive stores one) into
// a relative path that names something strictly inside the destination
// folder: strip_unsafe_prefix, then every component that is "." or ".." --
// on Windows also after the trailing dots and blanks it ignores (" ", ". ",
// "...", ".. "), which elsewhere are ordinary names -- goes: a current-folder
// one by itself, a parent one together with everything before it, as for a
// parent reference in the middle. Returns
// false when nothing remains of either name, or a result would not fit in
// out_size characters; names that are already safe come out unchanged.
// On Windows a name with a device component ("con.txt", "NUL", "com1") is
// refused too: it would open the device instead of a file.
// out_wide may be null when no wide form is wanted; it receives an empty
// text when wide is null or empty. Apply it to the texts that reach the file
// system, after any code-page conversion.
bool make_safe_relative_path(const char* narrow, const char16_t* wide, char* out, char16_t* out_wide,
                             size_t out_size);

// Whether Windows reads this one path component as a device: CON, PRN, AUX,
// NUL, COM1..9, LPT1..9 or CONIN$/CONOUT$ in any letter case, with anything
// after a dot or colon and trailing blanks ignored ("Con .txt", "nul:x").
bool is_device_name(const char* component);
