/*
 * Enables a named privilege on the process token and sets a file's security descriptor, using the
 * UTF-16 name when wide names are in use and one was given.
 */
#include "platform/security.h"

#include <windows.h>

#include "platform/files.h"

namespace platform {

bool has_ntfs_extras() { return use_wide_names(); }

bool enable_privilege(const char* name) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token)) return false;
  TOKEN_PRIVILEGES privileges = {};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  bool granted = false;
  if (LookupPrivilegeValueA(nullptr, name, &privileges.Privileges[0].Luid)) {
    // AdjustTokenPrivileges succeeds even when it granted nothing; only the
    // last error (ERROR_NOT_ALL_ASSIGNED) tells.
    SetLastError(ERROR_SUCCESS);
    granted = AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
              GetLastError() == ERROR_SUCCESS;
  }
  // The token is closed on every path once it has been opened.
  CloseHandle(token);
  return granted;
}

bool set_file_security(const char* name, const char16_t* wide, uint32_t parts, const void* descriptor) {
  auto* sd = const_cast<PSECURITY_DESCRIPTOR>(descriptor);
  // parts selects which parts of descriptor are applied; a null name with no usable wide name
  // becomes the empty string.
  if (wide && wide[0] && use_wide_names())
    return SetFileSecurityW(reinterpret_cast<LPCWSTR>(wide), parts, sd) != 0;
  return SetFileSecurityA(name ? name : "", parts, sd) != 0;
}

}  // namespace platform
