#pragma once
#include <cstddef>

// Folders the system names. Each writes its path into out (size bytes) and
// gives false, out empty, when the system cannot tell it or it does not fit.
// (The current folder is in platform/files.h.)
namespace platform {

// The folder for temporary files: GetTempPath on Windows, $TMPDIR (or /tmp
// when it is not an absolute path) with "/" at the end elsewhere.
bool temp_folder(char* out, size_t size);

// The system's folder for programs: on Windows the value "ProgramFilesDir"
// of HKEY_LOCAL_MACHINE "Software\Microsoft\Windows\CurrentVersion"; on
// POSIX $JAXSFX_PROGRAM_FILES when it is set, otherwise "/opt".
bool program_files_folder(char* out, size_t size);

}  // namespace platform
