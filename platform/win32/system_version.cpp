/*
 * Asks the system for its version on the first call to nt_major_version and keeps the platform,
 * build and major version in file-level state; is_windows95 calls it first so that this state is
 * filled.
 */
#include "platform/system_version.h"

#include <windows.h>

#include <cstdint>

namespace platform {

namespace {
// Unset (-1) until the first question.
int32_t g_major_version = -1;
DWORD g_platform_id = 0;
DWORD g_build_number = 0;

BOOL query_version(OSVERSIONINFOA* info) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  return GetVersionExA(info);
#pragma GCC diagnostic pop
}
}  // namespace

int nt_major_version() {
  if (g_major_version < 0) {
    OSVERSIONINFOA info;
    ZeroMemory(&info, sizeof(info));
    info.dwOSVersionInfoSize = sizeof(info);
    // Set before the query so that a failed query is never retried and reads as 0 from then on.
    g_major_version = 0;
    if (query_version(&info)) {
      g_platform_id = info.dwPlatformId;
      g_build_number = info.dwBuildNumber;
      g_major_version = static_cast<int32_t>(info.dwMajorVersion);
    }
  }
  return g_platform_id == VER_PLATFORM_WIN32_NT ? g_major_version : 0;
}

bool is_windows95() {
  nt_major_version();
  return g_platform_id == VER_PLATFORM_WIN32_WINDOWS && (g_build_number & 0xFFFF) < 1998;
}

}  // namespace platform
