#include "platform/system_folders.h"

#include <windows.h>

namespace platform {

namespace {
bool fits(DWORD n, char* out, size_t size) {
  if (n == 0 || n >= size) {
    if (size) out[0] = 0;
    return false;
  }
  return true;
}
}  // namespace

// GetTempPath ends the folder with a separator itself.
bool temp_folder(char* out, size_t size) {
  return fits(GetTempPathA(static_cast<DWORD>(size), out), out, size);
}

bool program_files_folder(char* out, size_t size) {
  if (size) out[0] = 0;
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", 0, KEY_QUERY_VALUE,
                    &key) != ERROR_SUCCESS)
    return false;
  // The value's type is not checked; the text is always terminated.
  DWORD bytes = static_cast<DWORD>(size > 0 ? size - 1 : 0);
  LONG result =
      RegQueryValueExA(key, "ProgramFilesDir", nullptr, nullptr, reinterpret_cast<BYTE*>(out), &bytes);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || bytes == 0) {
    if (size) out[0] = 0;
    return false;
  }
  out[bytes] = 0;
  return out[0] != 0;
}

}  // namespace platform
