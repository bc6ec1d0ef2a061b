/*
 * Finds the space free to unprivileged users on the volume holding path, with backslashes read as
 * separators, stepping up folder by folder until statvfs succeeds, so a destination not yet
 * created still gets an answer.
 */
#include "platform/disk_space.h"

#include <errno.h>
#include <string.h>
#include <sys/statvfs.h>

namespace platform {

bool free_disk_space(const char* path, uint64_t* bytes) {
#if defined(JAX_FREE_SPACE_SWITCH)
  if (free_space_override(bytes)) return true;
#endif
  char folder[4096];
  const size_t length = strlen(path);
  if (length == 0 || length >= sizeof(folder)) return false;
  memcpy(folder, path, length + 1);
  for (char* p = folder; *p; p++) {
    if (*p == '\\') *p = '/';
  }
  for (;;) {
    struct statvfs facts;
    // f_bavail counts the blocks unprivileged users may take, in units of f_frsize.
    if (statvfs(folder, &facts) == 0) {
      *bytes = static_cast<uint64_t>(facts.f_bavail) * static_cast<uint64_t>(facts.f_frsize);
      return true;
    }
    // Only a missing name, or a file where a folder belongs, sends the search up; any other error
    // fails.
    if (errno != ENOENT && errno != ENOTDIR) return false;
    // Up one folder: "/a/b" -> "/a", "/a" -> "/", "a" -> ".".
    char* slash = strrchr(folder, '/');
    while (slash != nullptr && slash > folder && slash[-1] == '/') slash--;
    if (slash == nullptr) {
      if (strcmp(folder, ".") == 0) return false;
      strcpy(folder, ".");
    } else if (slash == folder) {
      if (folder[1] == 0) return false;
      folder[1] = 0;
    } else {
      *slash = 0;
    }
  }
}

}  // namespace platform
