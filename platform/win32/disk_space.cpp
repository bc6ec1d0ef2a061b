#include "platform/disk_space.h"

#include <windows.h>

#if defined(JAX_FREE_SPACE_SWITCH)
#include "platform/process.h"
#endif

namespace platform {

namespace {
#if defined(JAX_FREE_SPACE_SWITCH)
bool free_space_override(uint64_t* bytes) {
  char text[32];
  if (!get_environment(kFreeSpaceVariable, text, sizeof(text)) || text[0] == 0) return false;
  uint64_t value = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; p++)
    value = value * 10 + static_cast<uint64_t>(*p - '0');
  *bytes = value;
  return true;
}
#endif
}  // namespace

bool free_disk_space(const char* path, uint64_t* bytes) {
#if defined(JAX_FREE_SPACE_SWITCH)
  if (free_space_override(bytes)) return true;
#endif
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
