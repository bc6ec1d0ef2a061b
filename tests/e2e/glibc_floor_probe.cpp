// Linked as the Linux module is (cmake/glibc_floor.cmake) and run by
// old_glibc_install.sh with an older glibc: the program start runs the
// constructors, stat() and its kin answer, a function-local static is built
// once, and nothrow new and delete work. Exit code 0 and "probe ok" when all
// hold.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

namespace {
int next_count() {
  static int count = 0;
  return ++count;
}

struct Counter {
  virtual ~Counter() = default;
  virtual int value() const { return 0; }
};
struct SevenCounter : Counter {
  int value() const override { return 7; }
};

int g_started = next_count();  // dynamic initialisation: a constructor
SevenCounter g_seven;

bool check(bool holds, const char* what) {
  if (!holds) printf("probe failed: %s\n", what);
  return holds;
}
}  // namespace

int main(int, char** argv) {
  const Counter& counter = g_seven;
  bool ok = check(g_started == 1, "the constructors ran") && check(counter.value() == 7, "a virtual call");
  ok = check(next_count() == 2, "a function-local static") && ok;
  struct stat by_path {
  }, by_link{}, by_descriptor{}, by_folder{};
  int descriptor = open(argv[0], O_RDONLY);
  ok = check(stat(argv[0], &by_path) == 0 && S_ISREG(by_path.st_mode) && by_path.st_size > 0, "stat") && ok;
  ok = check(lstat("/proc/self/exe", &by_link) == 0 && S_ISLNK(by_link.st_mode), "lstat") && ok;
  ok = check(fstat(descriptor, &by_descriptor) == 0 && by_descriptor.st_ino == by_path.st_ino, "fstat") && ok;
  ok = check(fstatat(AT_FDCWD, argv[0], &by_folder, 0) == 0 && by_folder.st_size == by_path.st_size,
             "fstatat") &&
       ok;
  ok = check(stat("/nonexistent/probe", &by_path) == -1, "stat of a missing file") && ok;
  close(descriptor);
  Counter* made = new (std::nothrow) SevenCounter;
  ok = check(made != nullptr && made->value() == 7, "new (std::nothrow)") && ok;
  delete made;
  if (ok) printf("probe ok\n");
  return ok ? 0 : 1;
}
