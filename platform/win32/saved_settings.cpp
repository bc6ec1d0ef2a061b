/*
 * Keeps named text settings as string values under one key in the current user's registry hive,
 * opening and closing the key on each call.
 */
#include "platform/saved_settings.h"

#include <windows.h>

#include <string.h>

namespace platform {

namespace {
const char kSettingsKey[] = "Software\\Korvane SFX";
}

bool read_saved_setting(const char* name, char* out, size_t size) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
  // The value's type is not checked. Data that fills the buffer without a
  // terminator of its own is taken as not fitting.
  char value[1024];
  DWORD bytes = sizeof(value);
  LONG result = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &bytes);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return false;
  // Data of 4 bytes "abcd" with no terminator gets one at value[4]; a full 1024-byte buffer is
  // accepted only if it already contains a zero.
  if (bytes < sizeof(value))
    value[bytes] = 0;
  else if (memchr(value, 0, sizeof(value)) == nullptr)
    return false;
  size_t n = lstrlenA(value);
  // A value that does not fit with its terminator fails instead of being cut: a length of 10 needs
  // a size of 11.
  if (n >= size) return false;
  CopyMemory(out, value, n + 1);
  return true;
}

bool write_saved_setting(const char* name, const char* value) {
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  LONG result = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                               static_cast<DWORD>(lstrlenA(value) + 1));
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

}  // namespace platform
