#include "tools/jaxpack/signal_cleanup.h"

#ifndef _WIN32
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstring>

namespace jaxpack {

#ifdef _WIN32
// Windows builds of the writer serve tests only.
int guard_temporary_file(const char*) { return -1; }
void release_temporary_file(int) {}
#else
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
// One per volume of a set at most (each is a temporary file until the set
// is complete).
constexpr int kGuards = 4096;
// Copies of the paths, made outside the handler; the handler only loads
// the pointers, which are lock-free.
std::atomic<char*> guarded[kGuards];
static_assert(std::atomic<char*>::is_always_lock_free);

extern "C" void remove_guarded_and_end(int signal_number) {
  const int saved_errno = errno;
  for (std::atomic<char*>& slot : guarded) {
    if (const char* path = slot.load()) ::unlink(path);
  }
  // The default action once the handler returns: the signal is blocked
  // while the handler runs, so the one raised here waits until then.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal_number, &fallback, nullptr);
  raise(signal_number);
  errno = saved_errno;
}

void install_handlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (const int signal_number : kEndingSignals) {
    struct sigaction current {};
    if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction handler {};
    handler.sa_handler = remove_guarded_and_end;
    sigemptyset(&handler.sa_mask);
    for (const int other : kEndingSignals) sigaddset(&handler.sa_mask, other);
    sigaction(signal_number, &handler, nullptr);
  }
}

}  // namespace

int guard_temporary_file(const char* path) {
  install_handlers();
  for (int i = 0; i < kGuards; i++) {
    if (guarded[i].load() != nullptr) continue;
    const size_t length = std::strlen(path);
    char* copy = new char[length + 1];
    std::memcpy(copy, path, length + 1);
    guarded[i].store(copy);
    return i;
  }
  return -1;
}

void release_temporary_file(int guard) {
  if (guard < 0 || guard >= kGuards) return;
  delete[] guarded[guard].exchange(nullptr);
}

int create_guarded_temporary(char* name_template, int& guard) {
  sigset_t ending, saved;
  sigemptyset(&ending);
  for (const int signal_number : kEndingSignals) sigaddset(&ending, signal_number);
  sigprocmask(SIG_BLOCK, &ending, &saved);
  const int fd = ::mkstemp(name_template);
  const int error = errno;
  guard = fd >= 0 ? guard_temporary_file(name_template) : -1;
  sigprocmask(SIG_SETMASK, &saved, nullptr);
  errno = error;
  return fd;
}
#endif

}  // namespace jaxpack
