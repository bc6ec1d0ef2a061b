// Windows file notions on POSIX:
// - names: UTF-8; the wide form is converted and preferred when present, the
//   narrow form is taken as it is otherwise; "\" separates folders like "/".
// - attributes: 0x10 for a folder, 0x20 for every other entry; read-only (0x1)
//   is a file without any write bit; hidden (0x2) is a name starting with a
//   dot. Setting read-only clears the write bits of a file, clearing it gives
//   the owner write access back (plus what the umask allows); folders keep
//   their permissions, because a Windows read-only folder still takes files.
//   Hidden and the other bits cannot be set and are ignored.
// - creation time: there is none to set; the modification time stands in
//   when one is read.
// - short names: none.
// - sharing: POSIX has no share modes; what others may do is not restricted.
// - links: a relative name (the extraction's names; the destination is the
//   current folder) is looked up folder by folder from the current folder,
//   and no symbolic link on the way or at its end is followed: a link where a
//   folder belongs makes the call fail, a link at the name is the entry
//   itself (reported with the reparse-point bit 0x400, replaced or deleted
//   as such, never written through). Absolute names are looked up as usual.
#define _FILE_OFFSET_BITS 64

#include "platform/files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <new>

#if defined(__linux__) && defined(SYS_openat2) && defined(O_PATH) && __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#define JAX_HAVE_OPENAT2 1
#else
#define JAX_HAVE_OPENAT2 0
#endif

#include "platform/posix/folder_lookup.h"
#include "platform/process.h"
#include "platform/text.h"

namespace platform {

namespace {
// A UTF-8 path may take up to three bytes for each UTF-16 unit.
constexpr int kPosixPathSize = 3 * kPathSize + 4;

constexpr uint64_t kTicksPerSecond = 10000000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochSeconds = 11644473600LL;

FileFaults g_faults;

// A call that a signal interrupted goes again, unless the signal was a
// cancel: the run is then to end, and a call that would block on (a FIFO,
// a full pipe, a slow file system) must not keep it waiting.
bool try_again(int error) { return error == EINTR && !cancel_requested(); }

// fcntl(fd, F_SETFL, 0) as the system call itself: with 64-bit offsets
// glibc from 2.28 on links fcntl to a newer entry than the module may need.
long clear_status_flags(int fd) { return syscall(SYS_fcntl, fd, F_SETFL, 0); }

// The name the system gets: the wide form converted when there is one, the
// narrow form otherwise; "\" becomes "/".
bool posix_name(const char* name, const char16_t* wide, char* out) {
  if (wide && wide[0]) {
    if (!wide_to_ansi(wide, out, kPosixPathSize)) return false;
  } else if (name && name[0]) {
    size_t n = strlen(name);
    if (n >= static_cast<size_t>(kPosixPathSize)) return false;
    memcpy(out, name, n + 1);
  } else {
    out[0] = 0;
  }
  for (char* p = out; *p; p++)
    if (*p == '\\') *p = '/';
  return true;
}

FileHandle from_fd(int fd) { return FileHandle{fd < 0 ? -1 : static_cast<intptr_t>(fd)}; }
int to_fd(FileHandle file) { return static_cast<int>(file.value); }

uint64_t to_filetime(const timespec& t) {
  int64_t seconds = static_cast<int64_t>(t.tv_sec) + kEpochSeconds;
  if (seconds < 0) return 0;
  return static_cast<uint64_t>(seconds) * kTicksPerSecond + static_cast<uint64_t>(t.tv_nsec) / 100;
}

timespec to_timespec(uint64_t filetime) {
  timespec t;
  t.tv_sec = static_cast<time_t>(static_cast<int64_t>(filetime / kTicksPerSecond) - kEpochSeconds);
  t.tv_nsec = static_cast<long>(filetime % kTicksPerSecond) * 100;
  return t;
}

bool is_hidden_name(const char* path) {
  // The last component, ignoring trailing separators.
  const char* end = path + strlen(path);
  while (end > path && end[-1] == '/') end--;
  const char* start = end;
  while (start > path && start[-1] != '/') start--;
  size_t n = static_cast<size_t>(end - start);
  if (n == 0 || start[0] != '.') return false;
  return !(n == 1 || (n == 2 && start[1] == '.'));
}

uint32_t attributes_of(const struct stat& st, const char* path) {
  uint32_t a = S_ISDIR(st.st_mode) ? kAttrFolder : kAttrArchive;
  if (S_ISLNK(st.st_mode)) a |= kAttrReparsePoint;
  if ((st.st_mode & 0222) == 0) a |= kAttrReadOnly;
  if (is_hidden_name(path)) a |= kAttrHidden;
  return a;
}

// stat, falling back to the link itself for a dangling symbolic link.
bool stat_entry(const char* path, struct stat* st) { return stat(path, st) == 0 || lstat(path, st) == 0; }

// The folder that holds the last component of a path, and that component.
// For a relative name every folder on the way is opened from the one before
// it, none of them through a symbolic link, and the callers act on the last
// component relative to that descriptor without following a link there
// either (see flags()): whatever links the destination holds, nothing is
// reached outside it, and no link can be swapped in between a check and a
// use. An absolute name is taken whole, the usual way.
class ParentFolder {
 public:
  explicit ParentFolder(const char* path);
  ~ParentFolder() {
    if (fd_ >= 0) close(fd_);
  }
  ParentFolder(const ParentFolder&) = delete;
  ParentFolder& operator=(const ParentFolder&) = delete;

  // False when a folder on the way is missing, is no folder or is a link;
  // errno tells which.
  bool found() const { return leaf_ != nullptr; }
  int fd() const { return fd_ >= 0 ? fd_ : AT_FDCWD; }
  const char* leaf() const { return leaf_; }
  bool relative() const { return relative_; }
  // O_NOFOLLOW for a relative name.
  int flags() const { return relative_ ? O_NOFOLLOW : 0; }
  bool stat_leaf(struct stat* st) const {
    return relative_ ? fstatat(fd(), leaf_, st, AT_SYMLINK_NOFOLLOW) == 0 : stat_entry(leaf_, st);
  }

 private:
  bool open_folder_at_once();
  bool enter(const char* folder);

  char path_[kPosixPathSize];
  int fd_ = -1;
  const char* leaf_ = nullptr;
  bool relative_ = false;
};

ParentFolder::ParentFolder(const char* path) {
  size_t n = strlen(path);
  if (n == 0 || n >= sizeof(path_)) {
    errno = ENOENT;
    return;
  }
  memcpy(path_, path, n + 1);
  // Trailing separators name the same entry.
  while (n > 1 && path_[n - 1] == '/') path_[--n] = 0;
  relative_ = path_[0] != '/';
  char* last = strrchr(path_, '/');
  if (!relative_ || !last) {
    leaf_ = path_;
    return;
  }
  *last = 0;
  if (open_folder_at_once()) {
    leaf_ = last + 1;
    return;
  }
  for (char* folder = path_; folder;) {
    char* next = strchr(folder, '/');
    if (next) *next++ = 0;
    if (*folder && strcmp(folder, ".") != 0 && !enter(folder)) return;
    folder = next;
  }
  leaf_ = last + 1;
}

// The whole parent in one call where the system can refuse every link on the
// way itself (Linux 5.6 and later): one call instead of three for each
// folder of the path, which is most of the cost of many small files. Any
// failure, a link on the way included, walks the path folder by folder, so
// that errno says what it says there.
bool ParentFolder::open_folder_at_once() {
#if JAX_HAVE_OPENAT2
  open_how how = {};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS;
  // O_DIRECTORY holds with O_PATH: what opens is a folder.
  const long fd = syscall(SYS_openat2, AT_FDCWD, path_, &how, sizeof how);
  if (fd < 0) return false;
  fd_ = static_cast<int>(fd);
  return true;
#else
  return false;
#endif
}

bool ParentFolder::enter(const char* folder) {
#ifdef O_PATH
  constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#else
  constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#endif
  int fd;
  do fd = openat(this->fd(), folder, kFolderFlags);
  while (fd < 0 && try_again(errno));
  struct stat st;
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode))) {
    close(fd);
    fd = -1;
    errno = ENOTDIR;
  }
  int error = errno;
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
  errno = error;
  return fd >= 0;
}

int open_at(const ParentFolder& parent, int flags, mode_t mode = 0) {
  if (!parent.found()) return -1;
  int fd;
  do fd = openat(parent.fd(), parent.leaf(), flags | parent.flags() | O_CLOEXEC, mode);
  while (fd < 0 && try_again(errno));
  return fd;
}

mode_t current_umask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}
}  // namespace

FileFaults& file_faults() { return g_faults; }

bool use_wide_names() { return false; }
bool can_open_folders() { return true; }

FileHandle open_file(const char* name, const char16_t* wide, bool for_writing, bool) {
  char path[kPosixPathSize];
  if (!posix_name(name, wide, path)) return FileHandle{};
  // Opened without blocking: a FIFO at the name (a volume, or the module's
  // own file swapped for one) would wait for a writer forever, and a device
  // may wait for a carrier. Only a regular file is taken, and it is read and
  // written in blocking mode.
  // Reading cannot reach outside the destination; writing goes the safe way.
  int fd;
  if (for_writing) {
    fd = open_at(ParentFolder(path), O_RDWR | O_NONBLOCK);
  } else {
    do fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && try_again(errno));
  }
  if (fd < 0) return FileHandle{};
  // Windows does not open a folder as a file either: callers see the same
  // failure on both systems.
  struct stat st = {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || clear_status_flags(fd) != 0) {
    const bool folder = S_ISDIR(st.st_mode);
    close(fd);
    errno = folder ? EISDIR : ENXIO;
    return FileHandle{};
  }
#ifdef POSIX_FADV_SEQUENTIAL
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
  return from_fd(fd);
}

FileHandle create_file(const char* name, const char16_t* wide) {
  char path[kPosixPathSize];
  if (!posix_name(name, wide, path)) return FileHandle{};
  ParentFolder parent(path);
  int fd = open_at(parent, O_RDWR | O_CREAT | O_TRUNC, 0666);
  if (fd < 0 && errno == ELOOP && parent.relative() && unlinkat(parent.fd(), parent.leaf(), 0) == 0) {
    // A link at the name goes; the file takes its place, and a link planted
    // meanwhile makes the creation fail rather than be followed.
    fd = open_at(parent, O_RDWR | O_CREAT | O_EXCL, 0666);
  }
  return from_fd(fd);
}

FileHandle create_new_file(const char* name, const char16_t* wide) {
  char path[kPosixPathSize];
  if (!posix_name(name, wide, path)) return FileHandle{};
  const int fd = open_at(ParentFolder(path), O_RDWR | O_CREAT | O_EXCL, 0666);
  // The lock tells delete_unused_file that the file is in use; it goes with
  // the descriptor, also when the process is killed.
  if (fd >= 0) flock(fd, LOCK_EX | LOCK_NB);
  return from_fd(fd);
}

namespace {
// Whether /proc shows this process's descriptors, which is how an unnamed
// file gets its name (linkat with AT_EMPTY_PATH needs a capability); asked
// once. 0: not asked yet, 1: yes, 2: no.
int g_descriptor_links = 0;

bool descriptor_links() {
  if (g_descriptor_links == 0) g_descriptor_links = access("/proc/self/fd", X_OK) == 0 ? 1 : 2;
  return g_descriptor_links == 1;
}
}  // namespace

FileHandle create_unnamed_file(const char* name, const char16_t* wide) {
#ifdef O_TMPFILE
  if (g_faults.unnamed_fails && g_faults.unnamed_fails()) return FileHandle{};
  char path[kPosixPathSize];
  if (!descriptor_links() || !posix_name(name, wide, path)) return FileHandle{};
  ParentFolder parent(path);
  if (!parent.found()) return FileHandle{};
  // The folder itself: the one reached the safe way for a relative name;
  // the text before the last separator for an absolute one.
  char folder[kPosixPathSize] = ".";
  if (!parent.relative()) {
    const char* last = strrchr(path, '/');
    const size_t n = last == path ? 1 : static_cast<size_t>(last - path);
    memcpy(folder, path, n);
    folder[n] = 0;
  }
  // A kernel or file system without support fails (EOPNOTSUPP, EISDIR on a
  // kernel that takes the flag for O_DIRECTORY alone, EINVAL).
  int fd;
  do fd = openat(parent.fd(), folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  while (fd < 0 && try_again(errno));
  return from_fd(fd);
#else
  (void)name;
  (void)wide;
  return FileHandle{};
#endif
}

bool link_unnamed_file(FileHandle file, const char* name, const char16_t* wide) {
  char path[kPosixPathSize];
  if (!file.is_open() || !posix_name(name, wide, path)) return false;
  ParentFolder parent(path);
  if (!parent.found()) return false;
  char descriptor[32] = "/proc/self/fd/";
  char digits[12];
  size_t count = 0;
  for (unsigned n = static_cast<unsigned>(to_fd(file)); count == 0 || n != 0; n /= 10)
    digits[count++] = static_cast<char>('0' + n % 10);
  size_t length = strlen(descriptor);
  while (count > 0) descriptor[length++] = digits[--count];
  descriptor[length] = 0;
  return linkat(AT_FDCWD, descriptor, parent.fd(), parent.leaf(), AT_SYMLINK_FOLLOW) == 0;
}

bool delete_unused_file(const char* name, const char16_t* wide) {
  char path[kPosixPathSize];
  if (!posix_name(name, wide, path)) return false;
  ParentFolder parent(path);
  // O_NOFOLLOW for every name: a link is never the file meant, nor is what
  // it points to.
  const int fd = open_at(parent, O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st, now;
  // Still the same entry at the name when it goes: nothing swapped in after
  // the checks is deleted in its place.
  const bool unused = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                      fstatat(parent.fd(), parent.leaf(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                      now.st_dev == st.st_dev && now.st_ino == st.st_ino;
  const bool deleted = unused && unlinkat(parent.fd(), parent.leaf(), 0) == 0;
  close(fd);
  return deleted;
}

FileHandle open_for_times(const char* name, const char16_t* wide) {
  char path[kPosixPathSize];
  if (!posix_name(name, wide, path)) return FileHandle{};
  // Read access is enough for futimens when we own the entry, and it is the
  // only access a folder can be opened with.
  return from_fd(open_at(ParentFolder(path), O_RDONLY));
}

bool close_file(FileHandle file) {
  if (!file.is_open()) return false;
  // The descriptor is gone even when close reports an error; never retry it.
  bool ok = close(to_fd(file)) == 0;
  return ok && !(g_faults.close_fails && g_faults.close_fails());
}

int32_t read_file(FileHandle file, void* buffer, uint32_t count) {
  if (g_faults.read_fails && g_faults.read_fails(count)) return -1;
  if (count > 0x7FFFFFFF) count = 0x7FFFFFFF;
  ssize_t n;
  do n = read(to_fd(file), buffer, count);
  while (n < 0 && try_again(errno));
  return n < 0 ? -1 : static_cast<int32_t>(n);
}

bool write_file(FileHandle file, const void* buffer, uint32_t count, uint32_t* written) {
  uint32_t allowed = count;
  if (g_faults.write_limit) allowed = g_faults.write_limit(count);
  if (allowed > count) allowed = count;
  const char* p = static_cast<const char*>(buffer);
  uint32_t done = 0;
  while (done < allowed) {
    ssize_t n = write(to_fd(file), p + done, allowed - done);
    if (n < 0 && try_again(errno)) continue;
    if (n <= 0) break;
    done += static_cast<uint32_t>(n);
  }
  if (written) *written = done;
  return done == count;
}

bool seek_file(FileHandle file, int64_t offset, SeekOrigin origin) {
  int whence = origin == SeekOrigin::begin ? SEEK_SET : origin == SeekOrigin::current ? SEEK_CUR : SEEK_END;
  return lseek(to_fd(file), static_cast<off_t>(offset), whence) >= 0;
}

int64_t tell_file(FileHandle file) {
  off_t pos = lseek(to_fd(file), 0, SEEK_CUR);
  return pos < 0 ? -1 : static_cast<int64_t>(pos);
}

int64_t file_length(FileHandle file) {
  struct stat st;
  if (fstat(to_fd(file), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool set_file_end(FileHandle file) {
  off_t pos = lseek(to_fd(file), 0, SEEK_CUR);
  return pos >= 0 && ftruncate(to_fd(file), pos) == 0;
}

bool is_device(FileHandle file) {
  struct stat st;
  if (!file.is_open() || fstat(to_fd(file), &st) != 0) return false;
  return S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

bool set_file_times(FileHandle file, const uint64_t*, const uint64_t* access, const uint64_t* write) {
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1] = times[0];
  if (access) times[0] = to_timespec(*access);
  if (write) times[1] = to_timespec(*write);
  return futimens(to_fd(file), times) == 0;
}

uint32_t get_attributes(const char* name, const char16_t* wide) {
  char path[kPosixPathSize];
  struct stat st;
  if (!posix_name(name, wide, path)) return kNoAttributes;
  ParentFolder parent(path);
  if (!parent.found() || !parent.stat_leaf(&st)) return kNoAttributes;
  return attributes_of(st, path);
}

bool set_attributes(const char* name, const char16_t* wide, uint32_t attributes) {
  char path[kPosixPathSize];
  struct stat st;
  if (!posix_name(name, wide, path)) return false;
  ParentFolder parent(path);
  if (!parent.found() || !parent.stat_leaf(&st) || S_ISLNK(st.st_mode)) return false;
  if (S_ISDIR(st.st_mode)) return true;
  mode_t mode = st.st_mode & 07777;
  mode_t wanted = mode;
  if (attributes & kAttrReadOnly)
    wanted = mode & ~static_cast<mode_t>(0222);
  else if ((mode & 0222) == 0)
    wanted = mode | S_IWUSR | (0222 & ~current_umask());
  if (wanted == mode) return true;
  // Through a descriptor of the entry itself: fchmodat refuses not to follow
  // links on older C libraries, and O_NOFOLLOW keeps a link swapped in
  // meanwhile out.
  int fd = open_at(parent, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  bool changed = fchmod(fd, wanted) == 0;
  close(fd);
  return changed;
}

bool set_unix_mode(const char* name, const char16_t* wide, uint32_t mode) {
  char path[kPosixPathSize];
  if (!posix_name(name, wide, path)) return false;
  ParentFolder parent(path);
  // As set_attributes: through a descriptor of the entry itself, opened
  // without following a link at the name.
  int fd = open_at(parent, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  const mode_t wanted = static_cast<mode_t>(mode) & 0777 & ~current_umask();
  bool changed = fchmod(fd, wanted) == 0;
  close(fd);
  return changed;
}

bool read_link(const char* name, const char16_t* wide, char* out, size_t size) {
  char path[kPosixPathSize];
  if (size == 0 || !posix_name(name, wide, path)) return false;
  ParentFolder parent(path);
  if (!parent.found()) return false;
  const ssize_t n = readlinkat(parent.fd(), parent.leaf(), out, size);
  if (n < 0 || static_cast<size_t>(n) >= size) return false;
  out[n] = 0;
  return true;
}

bool create_link(const char* name, const char16_t* wide, const char* target) {
  char path[kPosixPathSize];
  if (!posix_name(name, wide, path)) return false;
  ParentFolder parent(path);
  return parent.found() && symlinkat(target, parent.fd(), parent.leaf()) == 0;
}

bool delete_file(const char* name, const char16_t* wide) {
  char path[kPosixPathSize];
  if (!posix_name(name, wide, path)) return false;
  ParentFolder parent(path);
  return parent.found() && unlinkat(parent.fd(), parent.leaf(), 0) == 0;
}

bool replace_file(const char* from, const char16_t* from_wide, const char* to, const char16_t* to_wide) {
  char from_path[kPosixPathSize], to_path[kPosixPathSize];
  if (!posix_name(from, from_wide, from_path) || !posix_name(to, to_wide, to_path)) return false;
  ParentFolder source(from_path), target(to_path);
  return source.found() && target.found() &&
         renameat(source.fd(), source.leaf(), target.fd(), target.leaf()) == 0;
}

FolderResult create_folder(const char* name, const char16_t* wide) {
  char path[kPosixPathSize];
  if (!posix_name(name, wide, path)) return FolderResult::failed;
  ParentFolder parent(path);
  if (parent.found() && mkdirat(parent.fd(), parent.leaf(), 0777) == 0) return FolderResult::created;
  // A missing parent, or a parent that is a file, is what Windows calls
  // "path not found".
  return errno == ENOENT || errno == ENOTDIR ? FolderResult::parent_missing : FolderResult::failed;
}

bool current_folder(char* out, size_t size) {
  if (size > 0 && getcwd(out, size) != nullptr) return true;
  if (size > 0) out[0] = 0;
  return false;
}

bool set_current_folder(const char* name) {
  char path[kPosixPathSize];
  return posix_name(name, nullptr, path) && path[0] && chdir(path) == 0;
}

bool full_path(const char* name, char* out, int out_size) {
  char path[kPosixPathSize];
  if (!posix_name(name, nullptr, path) || !path[0]) return false;
  // Like GetFullPathNameA the result is worked out from the text alone: the
  // name need not exist and symbolic links are not followed.
  char joined[2 * kPosixPathSize];
  if (path[0] == '/') {
    strcpy(joined, path);
  } else {
    if (!getcwd(joined, kPosixPathSize)) return false;
    size_t n = strlen(joined);
    joined[n] = '/';
    strcpy(joined + n + 1, path);
  }
  // Collapse repeated separators, "." and "..", keeping a trailing "/".
  char result[2 * kPosixPathSize];
  size_t len = 0;
  const char* p = joined;
  while (*p) {
    while (*p == '/') p++;
    const char* start = p;
    while (*p && *p != '/') p++;
    size_t n = static_cast<size_t>(p - start);
    if (n == 0 || (n == 1 && start[0] == '.')) continue;
    if (n == 2 && start[0] == '.' && start[1] == '.') {
      while (len > 0 && result[len - 1] != '/') len--;
      if (len > 0) len--;
      continue;
    }
    result[len++] = '/';
    memcpy(result + len, start, n);
    len += n;
  }
  if (len == 0) result[len++] = '/';
  size_t path_len = strlen(path);
  if (path[path_len - 1] == '/' && result[len - 1] != '/') result[len++] = '/';
  result[len] = 0;
  if (len + 1 > static_cast<size_t>(out_size)) return false;
  memcpy(out, result, len + 1);
  return true;
}

// --- Folder searches ---------------------------------------------------------

namespace {
struct Search {
  DIR* dir = nullptr;  // none for a lookup of one plain name
  char folder[kPosixPathSize];
  char pattern[kPosixPathSize];
};

int fold_ascii(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// Windows matching: "*" any run, "?" one character, ASCII letters without
// regard to case; "*.*" takes every name, dot or not.
bool matches(const char* pattern, const char* name) {
  if (strcmp(pattern, "*.*") == 0) return true;
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == '?' || (*pattern && fold_ascii(static_cast<unsigned char>(*pattern)) ==
                                                   fold_ascii(static_cast<unsigned char>(*name)))) {
      // "?" takes a whole UTF-8 character.
      bool any = *pattern == '?';
      pattern++;
      name++;
      if (any)
        while ((static_cast<unsigned char>(*name) & 0xC0) == 0x80) name++;
    } else if (star) {
      pattern = star + 1;
      name = ++resume;
      while ((static_cast<unsigned char>(*name) & 0xC0) == 0x80) name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') pattern++;
  return *pattern == 0;
}

bool has_wildcards(const char* text) { return strpbrk(text, "*?") != nullptr; }

void fill(const char* path, const char* name, FindData* data) {
  memset(data, 0, sizeof(*data));
  size_t n = strlen(name);
  if (n >= sizeof(data->name)) n = sizeof(data->name) - 1;
  memcpy(data->name, name, n);
  data->name[n] = 0;
  if (!ansi_to_wide(data->name, data->wide_name, kPathSize)) data->wide_name[0] = 0;
  struct stat st;
  if (!stat_entry(path, &st)) {
    data->attributes = kAttrArchive;
    return;
  }
  data->attributes = attributes_of(st, path);
  data->size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  data->write_time = to_filetime(st.st_mtim);
  data->access_time = to_filetime(st.st_atim);
  data->creation_time = data->write_time;
}

FindResult read_matching(Search* search, FindData* data) {
  for (;;) {
    errno = 0;
    dirent* d = readdir(search->dir);
    if (!d) return errno == 0 ? FindResult::no_more_files : FindResult::failed;
    if (!matches(search->pattern, d->d_name)) continue;
    char path[2 * kPosixPathSize];
    size_t folder_len = strlen(search->folder);
    size_t name_len = strlen(d->d_name);
    if (folder_len + name_len + 1 > sizeof(path)) continue;
    memcpy(path, search->folder, folder_len);
    memcpy(path + folder_len, d->d_name, name_len + 1);
    fill(path, d->d_name, data);
    return FindResult::found;
  }
}
}  // namespace

FindResult find_first(const char* mask, const char16_t* wide_mask, SearchHandle* search_out, FindData* data) {
  search_out->value = nullptr;
  char path[kPosixPathSize];
  if (!posix_name(mask, wide_mask, path) || !path[0]) return FindResult::not_found;
  const char* slash = strrchr(path, '/');
  const char* pattern = slash ? slash + 1 : path;
  if (!*pattern) return FindResult::not_found;

  Search* search = new (std::nothrow) Search;
  if (!search) return FindResult::failed;
  size_t folder_len = static_cast<size_t>(pattern - path);
  memcpy(search->folder, path, folder_len);
  search->folder[folder_len] = 0;
  strcpy(search->pattern, pattern);

  if (!has_wildcards(pattern)) {
    struct stat st;
    if (!stat_entry(path, &st)) {
      bool missing = errno == ENOENT || errno == ENOTDIR;
      delete search;
      return missing ? FindResult::not_found : FindResult::failed;
    }
    fill(path, pattern, data);
    search_out->value = search;
    return FindResult::found;
  }

  search->dir = opendir(folder_len ? search->folder : ".");
  if (!search->dir) {
    bool missing = errno == ENOENT || errno == ENOTDIR;
    delete search;
    return missing ? FindResult::not_found : FindResult::failed;
  }
  FindResult r = read_matching(search, data);
  if (r != FindResult::found) {
    closedir(search->dir);
    delete search;
    // Like FindFirstFile, a mask that matches nothing is "file not found".
    return r == FindResult::no_more_files ? FindResult::not_found : r;
  }
  search_out->value = search;
  return FindResult::found;
}

FindResult find_next(SearchHandle handle, FindData* data) {
  Search* search = static_cast<Search*>(handle.value);
  if (!search) return FindResult::failed;
  if (!search->dir) return FindResult::no_more_files;
  return read_matching(search, data);
}

void find_close(SearchHandle handle) {
  Search* search = static_cast<Search*>(handle.value);
  if (!search) return;
  if (search->dir) closedir(search->dir);
  delete search;
}

// --- For the other POSIX parts (platform/posix/folder_lookup.h) --------------

int open_folder_without_links(const char* path) {
  ParentFolder parent(path);
  return open_at(parent, O_RDONLY | O_DIRECTORY);
}

bool name_matches_pattern(const char* pattern, const char* name) { return matches(pattern, name); }

// --- Times -------------------------------------------------------------------

namespace {
// Days from 1970-01-01 of a proleptic Gregorian date, and back.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civil_from_days(int64_t z, int64_t* y, unsigned* m, unsigned* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<int64_t>(yoe) + era * 400 + (*m <= 2);
}

bool is_leap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned days_in_month(unsigned y, unsigned m) {
  static const unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}

// Seconds since 1970, rounded down, of a FILETIME.
int64_t unix_seconds(uint64_t filetime) {
  return static_cast<int64_t>(filetime / kTicksPerSecond) - kEpochSeconds;
}

// The local zone's offset from UTC, in seconds, at a UTC instant.
bool offset_at(int64_t utc_seconds, long* offset) {
  time_t t = static_cast<time_t>(utc_seconds);
  if (static_cast<int64_t>(t) != utc_seconds) return false;
  struct tm local;
  if (!localtime_r(&t, &local)) return false;
  *offset = local.tm_gmtoff;
  return true;
}
}  // namespace

bool filetime_to_local(uint64_t utc, uint64_t* local) {
  long offset;
  if (!offset_at(unix_seconds(utc), &offset)) return false;
  int64_t shifted =
      static_cast<int64_t>(utc) + static_cast<int64_t>(offset) * static_cast<int64_t>(kTicksPerSecond);
  if (shifted < 0) return false;
  *local = static_cast<uint64_t>(shifted);
  return true;
}

bool local_to_filetime(uint64_t local, uint64_t* utc) {
  // mktime finds the UTC instant of a local wall-clock time, daylight saving
  // included; the difference is the offset to take away.
  int64_t local_seconds = unix_seconds(local);
  int64_t y;
  unsigned m, d;
  int64_t days = local_seconds >= 0 ? local_seconds / 86400 : -((-local_seconds + 86399) / 86400);
  int64_t in_day = local_seconds - days * 86400;
  civil_from_days(days, &y, &m, &d);
  struct tm tm = {};
  tm.tm_year = static_cast<int>(y - 1900);
  tm.tm_mon = static_cast<int>(m - 1);
  tm.tm_mday = static_cast<int>(d);
  tm.tm_hour = static_cast<int>(in_day / 3600);
  tm.tm_min = static_cast<int>(in_day / 60 % 60);
  tm.tm_sec = static_cast<int>(in_day % 60);
  tm.tm_isdst = -1;
  time_t t = mktime(&tm);
  if (t == static_cast<time_t>(-1) && local_seconds != -1) return false;
  int64_t shifted = static_cast<int64_t>(local) -
                    (local_seconds - static_cast<int64_t>(t)) * static_cast<int64_t>(kTicksPerSecond);
  if (shifted < 0) return false;
  *utc = static_cast<uint64_t>(shifted);
  return true;
}

bool filetime_to_system_time(uint64_t filetime, SystemTime* out) {
  if (filetime >= 0x8000000000000000ULL) return false;
  uint64_t seconds = filetime / kTicksPerSecond;
  int64_t days_1601 = static_cast<int64_t>(seconds / 86400);
  uint64_t in_day = seconds % 86400;
  int64_t y;
  unsigned m, d;
  civil_from_days(days_1601 - kEpochSeconds / 86400, &y, &m, &d);
  out->year = static_cast<uint16_t>(y);
  out->month = static_cast<uint16_t>(m);
  out->day = static_cast<uint16_t>(d);
  out->weekday = static_cast<uint16_t>((days_1601 + 1) % 7);  // 1601-01-01 was a Monday
  out->hour = static_cast<uint16_t>(in_day / 3600);
  out->minute = static_cast<uint16_t>(in_day / 60 % 60);
  out->second = static_cast<uint16_t>(in_day % 60);
  out->milliseconds = static_cast<uint16_t>(filetime % kTicksPerSecond / 10000);
  return true;
}

bool system_time_to_filetime(const SystemTime& t, uint64_t* out) {
  if (t.year < 1601 || t.year > 30827 || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > days_in_month(t.year, t.month) || t.hour > 23 || t.minute > 59 || t.second > 59 ||
      t.milliseconds > 999)
    return false;
  int64_t days_1601 = days_from_civil(t.year, t.month, t.day) + kEpochSeconds / 86400;
  uint64_t seconds = static_cast<uint64_t>(days_1601) * 86400 + t.hour * 3600u + t.minute * 60u + t.second;
  *out = seconds * kTicksPerSecond + t.milliseconds * 10000ull;
  return true;
}

bool move_file(const char* from, const char16_t* wide_from, const char* to, const char16_t* wide_to) {
  char from_path[kPosixPathSize];
  char to_path[kPosixPathSize];
  if (!posix_name(from, wide_from, from_path) || !posix_name(to, wide_to, to_path)) return false;
  // rename() would replace an existing target. The system call itself, since
  // glibc has the wrapper only from 2.28 on and the module loads on 2.17.
  return syscall(SYS_renameat2, AT_FDCWD, from_path, AT_FDCWD, to_path, RENAME_NOREPLACE) == 0;
}

}  // namespace platform
