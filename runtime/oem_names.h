#pragma once
#include <cstddef>

// Archived narrow names are in the OEM code page; the file system and the
// messages want the ANSI code page.

// Convert a terminated name in place in a buffer of size bytes. The ANSI
// form can be longer than the OEM one (on Linux the ANSI code page is UTF-8),
// so a result that does not fit is cut at a character boundary by the
// platform. False, with the name untouched, for a name that does not fit a
// name buffer.
bool oem_to_ansi_in_place(char* name, size_t size);
bool ansi_to_oem_in_place(char* name, size_t size);

// The ANSI form of an OEM name for showing in a message, in a static buffer
// that the next call overwrites.
const char* oem_to_ansi_for_display(const char* oem_name);
