#include "platform/program_start.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/posix/parameter_split.h"

extern char** environ;

namespace platform {

namespace {
constexpr int kMaxArguments = 256;
constexpr size_t kArgumentStorage = 8192;

}  // namespace

bool is_executable_file(const char* file) {
  struct stat st;
  if (strchr(file, '/')) return stat(file, &st) == 0 && S_ISREG(st.st_mode) && access(file, X_OK) == 0;
  const char* path = getenv("PATH");
  if (!path) return false;
  char candidate[4096];
  for (const char* start = path;; start++) {
    const char* end = strchr(start, ':');
    size_t folder_len = end ? static_cast<size_t>(end - start) : strlen(start);
    size_t file_len = strlen(file);
    if (folder_len > 0 && folder_len + file_len + 2 <= sizeof(candidate)) {
      memcpy(candidate, start, folder_len);
      candidate[folder_len] = '/';
      memcpy(candidate + folder_len + 1, file, file_len + 1);
      if (stat(candidate, &st) == 0 && S_ISREG(st.st_mode) && access(candidate, X_OK) == 0) return true;
    }
    if (!end) return false;
    start = end;
  }
}

namespace {
// A file that is a program by its content (an ELF file, or a script that
// names its interpreter with "#!") but lacks the execute permission, as
// every extracted file does (archives keep Windows attributes only), gets
// it where it may be read: the script named it to be run.
void make_program_executable(const char* file) {
  struct stat st;
  if (!strchr(file, '/') || stat(file, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0111) != 0) return;
  // O_NONBLOCK: a FIFO swapped in after the check must not hold the run.
  int fd = open(file, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return;
  unsigned char head[4] = {};
  const bool program = read(fd, head, sizeof(head)) >= 2 &&
                       ((head[0] == '#' && head[1] == '!') ||
                        (head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F'));
  if (program) fchmod(fd, (st.st_mode | ((st.st_mode & 0444) >> 2)) & 07777);
  close(fd);
}

// The program starts with the signals this process ignores or blocks (a
// closed pipe, the cancel signals) back at their defaults.
bool spawn(char** args, ProgramHandle* program) {
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return false;
  sigset_t defaults, none;
  sigemptyset(&defaults);
  const int kRestored[] = {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  for (int signal_number : kRestored) sigaddset(&defaults, signal_number);
  sigemptyset(&none);
  pid_t pid;
  const bool started =
      posix_spawnattr_setsigdefault(&attributes, &defaults) == 0 &&
      posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0 &&
      posix_spawnp(&pid, args[0], nullptr, &attributes, args, environ) == 0;
  posix_spawnattr_destroy(&attributes);
  if (started) program->value = pid;
  return started;
}
}  // namespace

bool start_program(const char* file, const char* parameters, const char* verb, bool system_reports_errors,
                   ProgramHandle* program) {
  (void)verb;
  (void)system_reports_errors;
  program->value = -1;
  if (!file || !*file) return false;
  char* args[kMaxArguments];
  char file_copy[4096];
  size_t file_len = strlen(file);
  if (file_len >= sizeof(file_copy)) return false;
  memcpy(file_copy, file, file_len + 1);
  make_program_executable(file);
  if (!is_executable_file(file)) {
    // A document (or an address): the desktop's program for its type opens
    // it. A name that is neither fails here, as the shell would.
    struct stat st;
    if (stat(file, &st) != 0 && !strstr(file, "://")) return false;
    char opener[] = "xdg-open";
    char* open_args[] = {opener, file_copy, nullptr};
    return spawn(open_args, program);
  }
  char storage[kArgumentStorage];
  args[0] = file_copy;
  if (!split_parameters(parameters, storage, sizeof(storage), args + 1, kMaxArguments - 1)) return false;
  return spawn(args, program);
}

void wait_until_idle(ProgramHandle, uint32_t) {}

bool wait_for_program(ProgramHandle program, uint32_t step_ms) {
  if (!program.is_open()) return true;
  const pid_t pid = static_cast<pid_t>(program.value);
  // Polls in short slices: there is no waitpid with a time limit.
  constexpr uint32_t kSliceMs = 10;
  for (uint32_t waited = 0;; waited += kSliceMs) {
    int status;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return true;
    if (waited >= step_ms) return false;
    timespec slice{0, static_cast<long>(kSliceMs) * 1000000L};
    nanosleep(&slice, nullptr);
  }
}

bool wait_for_exit_code(ProgramHandle program, int* exit_code) {
  if (!program.is_open()) return false;
  int status = 0;
  pid_t r;
  while ((r = waitpid(static_cast<pid_t>(program.value), &status, 0)) < 0 && errno == EINTR) {
  }
  if (r < 0) return false;
  *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

void drop_one_window_message() {}

void close_program(ProgramHandle program) {
  // Reaps a program that has already ended; one still running is left to
  // run on (it is reaped when this process ends).
  if (program.is_open()) {
    int status;
    waitpid(static_cast<pid_t>(program.value), &status, WNOHANG);
  }
}

}  // namespace platform
