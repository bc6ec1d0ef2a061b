#include "platform/folder_removal.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/posix/folder_lookup.h"
#include "platform/text.h"

namespace platform {

namespace {
// Deeper trees than this are left alone rather than risking the stack.
constexpr int kMaxDepth = 256;

bool has_identity(int fd, const FolderIdentity& identity) {
  struct stat st;
  return fstat(fd, &st) == 0 && static_cast<uint64_t>(st.st_dev) == identity.volume &&
         static_cast<uint64_t>(st.st_ino) == identity.index;
}

// Removes the entry name of the folder parent_fd. A folder is opened without
// following a link and emptied through its descriptor; a link, whatever it
// points to, is only unlinked. With an identity, the entry must be the
// folder of that identity.
bool remove_entry(int parent_fd, const char* name, int depth, const FolderIdentity* identity = nullptr) {
  struct stat st;
  if (fstatat(parent_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT && !identity;
  if (identity && !S_ISDIR(st.st_mode)) return false;
  if (!S_ISDIR(st.st_mode)) return unlinkat(parent_fd, name, 0) == 0 || errno == ENOENT;
  if (depth >= kMaxDepth) return false;
  int fd = openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  if (identity && !has_identity(fd, *identity)) {
    close(fd);
    return false;
  }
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

// The path with "/" between its parts and without trailing separators.
bool posix_path(const char* name, char* path, size_t size) {
  size_t n = strlen(name);
  if (n >= size) return false;
  for (size_t i = 0; i <= n; i++) path[i] = name[i] == '\\' ? '/' : name[i];
  while (n > 1 && path[n - 1] == '/') path[--n] = 0;
  return true;
}
}  // namespace

bool delete_tree(const char* name, const FolderIdentity* identity) {
  if (!name || !*name) return false;
  char path[4096];
  if (!posix_path(name, path, sizeof(path))) return false;
  // The folder that holds the entry is reached as the file layer reaches a
  // file's parent; the entry itself and everything below it are never
  // reached through a link.
  char* slash = strrchr(path, '/');
  const char* leaf = slash ? slash + 1 : path;
  if (!*leaf || strcmp(leaf, ".") == 0 || strcmp(leaf, "..") == 0) return false;
  if (!slash) return remove_entry(AT_FDCWD, leaf, 0, identity);
  int parent = -1;
  if (slash == path) {
    parent = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } else {
    *slash = 0;
    parent = open_folder_without_links(path);
  }
  if (parent < 0) return false;
  bool removed = remove_entry(parent, leaf, 0, identity);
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

// --- FolderForRemoval ---------------------------------------------------------

FolderForRemoval::~FolderForRemoval() {
  if (listing_) closedir(static_cast<DIR*>(listing_));
}

bool FolderForRemoval::open(const char* folder) {
  char path[4096];
  if (listing_ || !posix_path(folder, path, sizeof(path))) return false;
  const int fd = path[0] ? open_folder_without_links(path) : ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return false;
  }
  listing_ = dir;
  fd_ = fd;
  return true;
}

bool FolderForRemoval::next_match(const char* pattern, FindData* entry) {
  if (!listing_) return false;
  while (dirent* d = readdir(static_cast<DIR*>(listing_))) {
    if (strcmp(d->d_name, ".") == 0 || strcmp(d->d_name, "..") == 0) continue;
    if (!name_matches_pattern(pattern, d->d_name)) continue;
    const size_t n = strlen(d->d_name);
    struct stat st;
    if (n >= sizeof(entry->name) || fstatat(static_cast<int>(fd_), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    memset(entry, 0, sizeof(*entry));
    memcpy(entry->name, d->d_name, n + 1);
    if (!ansi_to_wide(entry->name, entry->wide_name, kPathSize)) entry->wide_name[0] = 0;
    entry->attributes = S_ISLNK(st.st_mode)   ? kAttrArchive | kAttrReparsePoint
                        : S_ISDIR(st.st_mode) ? kAttrFolder
                                              : kAttrArchive;
    return true;
  }
  return false;
}

bool FolderForRemoval::remove(const FindData& entry) {
  return listing_ && remove_entry(static_cast<int>(fd_), entry.name, 0);
}

bool FolderForRemoval::holds(const char* name) {
  struct stat st;
  return listing_ && fstatat(static_cast<int>(fd_), name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool FolderForRemoval::rename(const FindData& entry, const char* name) {
  // renameat2 itself: glibc has the wrapper only from 2.28 on.
  return listing_ && syscall(SYS_renameat2, static_cast<int>(fd_), entry.name, static_cast<int>(fd_), name,
                             RENAME_NOREPLACE) == 0;
}

}  // namespace platform
