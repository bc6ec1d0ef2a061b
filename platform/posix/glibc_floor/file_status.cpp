// stat() and its kin for a module that must load with glibc 2.17.
//
// Since glibc 2.33 these are functions of the library (stat@GLIBC_2.33 and
// so on); before, the headers turned them into calls of __xstat and its kin.
// The link routes every call here (--wrap=stat ...), and these make the
// system call themselves: on x86-64 the kernel's struct stat is glibc's
// struct stat (and struct stat64), so the result is the library's.
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" {
int __wrap_stat(const char* path, struct stat* status);
int __wrap_stat64(const char* path, struct stat64* status);
int __wrap_lstat(const char* path, struct stat* status);
int __wrap_lstat64(const char* path, struct stat64* status);
int __wrap_fstat(int descriptor, struct stat* status);
int __wrap_fstat64(int descriptor, struct stat64* status);
int __wrap_fstatat(int folder, const char* path, struct stat* status, int flags);
int __wrap_fstatat64(int folder, const char* path, struct stat64* status, int flags);
}

static_assert(sizeof(struct stat) == sizeof(struct stat64), "one status layout on x86-64");

int __wrap_stat(const char* path, struct stat* status) {
  return static_cast<int>(syscall(SYS_stat, path, status));
}
int __wrap_stat64(const char* path, struct stat64* status) {
  return static_cast<int>(syscall(SYS_stat, path, status));
}
int __wrap_lstat(const char* path, struct stat* status) {
  return static_cast<int>(syscall(SYS_lstat, path, status));
}
int __wrap_lstat64(const char* path, struct stat64* status) {
  return static_cast<int>(syscall(SYS_lstat, path, status));
}
int __wrap_fstat(int descriptor, struct stat* status) {
  return static_cast<int>(syscall(SYS_fstat, descriptor, status));
}
int __wrap_fstat64(int descriptor, struct stat64* status) {
  return static_cast<int>(syscall(SYS_fstat, descriptor, status));
}
int __wrap_fstatat(int folder, const char* path, struct stat* status, int flags) {
  return static_cast<int>(syscall(SYS_newfstatat, folder, path, status, flags));
}
int __wrap_fstatat64(int folder, const char* path, struct stat64* status, int flags) {
  return static_cast<int>(syscall(SYS_newfstatat, folder, path, status, flags));
}
