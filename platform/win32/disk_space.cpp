/*
 * Reports the free bytes available to the caller on the disk holding path, walking up one folder
 * at a time until the query succeeds, so a path whose last parts do not exist yet still finds its
 * disk.
 */
#include "platform/disk_space.h"

#include <windows.h>

namespace platform {

bool free_disk_space(const char* path, uint64_t* bytes) {
#if defined(JAX_FREE_SPACE_SWITCH)
  if (free_space_override(bytes)) return true;
#endif
  // An empty path is refused; only a name that runs out of folders reaches the current folder's
  // disk.
  if (path[0] == 0) return false;
  char folder[MAX_PATH * 4];
  lstrcpynA(folder, path, sizeof(folder));
  for (;;) {
    ULARGE_INTEGER available;
    if (GetDiskFreeSpaceExA(folder[0] ? folder : nullptr, &available, nullptr, nullptr)) {
      *bytes = available.QuadPart;
      return true;
    }
    // Up one folder; a relative name ends at the current folder's disk.
    char* cut = nullptr;
    for (char* p = folder; *p; p = CharNextA(p)) {
      if (*p == '\\' || *p == '/') cut = p;
    }
    if (folder[0] == 0) return false;
    if (cut == nullptr) {
      folder[0] = 0;
    } else if (cut == folder || (cut == folder + 2 && folder[1] == ':')) {
      if (cut[1] == 0) return false;
      cut[1] = 0;
    } else {
      *cut = 0;
    }
  }
}

}  // namespace platform
