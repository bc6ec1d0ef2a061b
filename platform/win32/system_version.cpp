#include "platform/system_version.h"

#include <windows.h>

namespace platform {

int nt_major_version() {
  static int32_t major = -1;
  static DWORD platform_id = 0;
  if (major < 0) {
    OSVERSIONINFOA info;
    ZeroMemory(&info, sizeof(info));
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (GetVersionExA(&info)) {
#pragma GCC diagnostic pop
      platform_id = info.dwPlatformId;
      major = static_cast<int32_t>(info.dwMajorVersion);
    } else {
      major = 0;
    }
  }
  return platform_id == VER_PLATFORM_WIN32_NT ? major : 0;
}

}  // namespace platform
