#include "platform/folder_removal.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
// Deeper trees than this are left alone rather than risking the stack.
constexpr int kMaxDepth = 256;

// Removes the entry name of the folder parent_fd. A folder is opened without
// following a link and emptied through its descriptor; a link, whatever it
// points to, is only unlinked.
bool remove_entry(int parent_fd, const char* name, int depth) {
  struct stat st;
  if (fstatat(parent_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return unlinkat(parent_fd, name, 0) == 0 || errno == ENOENT;
  if (depth >= kMaxDepth) return false;
  int fd = openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return false;
  }
  bool all_gone = true;
  // Entries are removed while the folder is read; reading goes on until a
  // pass meets nothing it could still remove.
  for (bool removed_some = true; removed_some;) {
    removed_some = false;
    rewinddir(dir);
    while (dirent* d = readdir(dir)) {
      if (strcmp(d->d_name, ".") == 0 || strcmp(d->d_name, "..") == 0) continue;
      if (remove_entry(dirfd(dir), d->d_name, depth + 1))
        removed_some = true;
      else
        all_gone = false;
    }
    if (!all_gone) break;
  }
  closedir(dir);
  return unlinkat(parent_fd, name, AT_REMOVEDIR) == 0 || (errno == ENOENT && all_gone);
}
}  // namespace

bool delete_tree(const char* name) {
  if (!name || !*name) return false;
  char path[4096];
  size_t n = strlen(name);
  if (n >= sizeof(path)) return false;
  memcpy(path, name, n + 1);
  for (char* p = path; *p; p++)
    if (*p == '\\') *p = '/';
  while (n > 1 && path[n - 1] == '/') path[--n] = 0;
  // The folder that holds the entry is taken as the system resolves it; the
  // entry itself and everything below it are never reached through a link.
  char* slash = strrchr(path, '/');
  const char* leaf = slash ? slash + 1 : path;
  if (!*leaf || strcmp(leaf, ".") == 0 || strcmp(leaf, "..") == 0) return false;
  if (!slash) return remove_entry(AT_FDCWD, leaf, 0);
  int parent = -1;
  if (slash == path) {
    parent = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } else {
    *slash = 0;
    parent = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (parent < 0) return false;
  bool removed = remove_entry(parent, leaf, 0);
  close(parent);
  return removed;
}

bool remove_empty_folder(const char* name) {
  char path[4096];
  size_t n = strlen(name);
  if (n >= sizeof(path)) return false;
  for (size_t i = 0; i <= n; i++) path[i] = name[i] == '\\' ? '/' : name[i];
  return rmdir(path) == 0;
}

bool delete_at_restart(const char*) { return false; }

}  // namespace platform
