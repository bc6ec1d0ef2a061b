#pragma once
#include <cstddef>

// Texts the installer keeps for the user from one run to the next, by name.
//
// Windows: string values of the key "Software\Korvane SFX" under
// HKEY_CURRENT_USER. POSIX: lines name=value of the file
// $XDG_CONFIG_HOME/korvane-sfx/saved-paths.ini (~/.config/... when the
// variable is not an absolute path), rewritten as a whole through a
// temporary file, so that a failed write leaves the old file.
namespace platform {

// The value into out (size bytes); false, out unchanged, when there is none
// or it does not fit.
bool read_saved_setting(const char* name, char* out, size_t size);

// Stores value under name, replacing an older one; false on failure.
bool write_saved_setting(const char* name, const char* value);

}  // namespace platform
