#include "platform/own_folder.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr mode_t kOwnerOnly = 0700;

bool posix_path(const char* name, char* out, size_t size) {
  const size_t n = strlen(name);
  if (n == 0 || n >= size) return false;
  for (size_t i = 0; i <= n; i++) out[i] = name[i] == '\\' ? '/' : name[i];
  return true;
}

void identity_of(const struct stat& st, FolderIdentity* identity) {
  identity->volume = static_cast<uint64_t>(st.st_dev);
  identity->index = static_cast<uint64_t>(st.st_ino);
}
}  // namespace

bool create_own_folder(const char* name, FolderIdentity* identity) {
  *identity = FolderIdentity{};
  char path[4096];
  if (!posix_path(name, path, sizeof(path)) || mkdir(path, kOwnerOnly) != 0) return false;
  // The umask may have taken bits the run needs; none it left can be more
  // than the owner's. The folder is set through a descriptor of its own, so
  // that nothing put at the name meanwhile is changed instead.
  const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  const bool ok = fd >= 0 && fchmod(fd, kOwnerOnly) == 0 && fstat(fd, &st) == 0;
  if (ok) identity_of(st, identity);
  if (fd >= 0) close(fd);
  if (!ok) rmdir(path);
  return ok;
}

bool folder_identity(const char* name, FolderIdentity* identity) {
  *identity = FolderIdentity{};
  char path[4096];
  struct stat st;
  if (!posix_path(name, path, sizeof(path)) || lstat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  identity_of(st, identity);
  return true;
}

}  // namespace platform
