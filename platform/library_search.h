#pragma once

// Where the process looks for the libraries it loads. An installer is
// typically started from a downloads folder, where anybody's files lie
// beside it: a library there named like one of the system's must never be
// loaded. Windows only.
namespace platform {
// Restricts the search for libraries to the system's own folder where the
// system allows it (Windows 8 and later, Vista and 7 with their update),
// and elsewhere at least takes the current folder out of it. Call it first
// at entry, before anything loads a library.
void restrict_library_search();
}  // namespace platform
