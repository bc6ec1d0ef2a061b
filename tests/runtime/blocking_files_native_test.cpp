// Calls of the file layer that could wait on something outside the run: a
// FIFO or a device is never opened as a file, and a cancel signal ends a
// read or write that waits. Each case runs in a child process with a time
// limit, so that a call that waits for good fails the case instead of
// holding the test program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/files.h"
#include "platform/process.h"
#include "runtime/disk_file.h"
#include "runtime/exit_status.h"
#include "runtime/open_file_table.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_hooks.h"

namespace {
namespace fs = std::filesystem;

constexpr int kTimedOut = -1;

// Runs body in a child; its exit code, or kTimedOut when it has not ended
// after 5 seconds. With a signal_number, the child catches the cancel
// signals before body runs and gets that signal every 50 ms until it ends
// (held back until it catches them, so that none ends it the default way).
int run_in_child(const std::function<int()>& body, int signal_number = 0) {
  sigset_t held, before;
  sigemptyset(&held);
  if (signal_number != 0) sigaddset(&held, signal_number);
  sigprocmask(SIG_BLOCK, &held, &before);
  const pid_t pid = fork();
  if (pid == 0) {
    if (signal_number != 0) platform::catch_cancel_signals();
    sigprocmask(SIG_SETMASK, &before, nullptr);
    _exit(body());
  }
  sigprocmask(SIG_SETMASK, &before, nullptr);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    if (signal_number != 0) kill(pid, signal_number);
    usleep(50000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return kTimedOut;
}

// A FIFO (nobody writes to it), a device, a socket or a folder is no file:
// opening it fails at once, for reading and for writing, as for a missing
// file; a regular file opens.
TEST(BlockingFiles, OnlyRegularFilesOpen) {
  TempFolder temp;
  const std::string folder = temp.path();
  ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0600), 0);
  std::ofstream(folder + "/file") << "data";
  fs::create_directories(folder + "/folder");
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = folder + "/socket";
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const struct {
    std::string path;
    bool opens;
  } cases[] = {{folder + "/fifo", false},
               {"/dev/null", false},
               {folder + "/socket", false},
               {folder + "/folder", false},
               {folder + "/file", true}};
  for (const auto& c : cases) {
    for (const bool for_writing : {false, true}) {
      SCOPED_TRACE(c.path + (for_writing ? " writing" : " reading"));
      const int code = run_in_child([&] {
        const platform::FileHandle file = platform::open_file(c.path.c_str(), nullptr, for_writing, false);
        if (!file.is_open()) return 0;
        // A file that opens reads and writes in blocking mode.
        const int flags = fcntl(static_cast<int>(file.value), F_GETFL);
        platform::close_file(file);
        return (flags & O_NONBLOCK) == 0 ? 1 : 2;
      });
      EXPECT_EQ(code, c.opens ? 1 : 0);
    }
  }
  close(listener);
}

// A cancel signal (Ctrl-C, a terminate request, a hang-up) interrupts a read
// or write that waits, and it is not retried: the call fails and the run
// can end.
TEST(BlockingFiles, CancelSignalEndsAWaitingReadOrWrite) {
  const struct {
    const char* what;
    std::function<bool(platform::FileHandle read_end, platform::FileHandle write_end)> waits;
  } operations[] = {
      {"read of an empty pipe",
       [](platform::FileHandle read_end, platform::FileHandle) {
         char byte;
         return platform::read_file(read_end, &byte, 1) < 0;
       }},
      {"write to a full pipe",
       [](platform::FileHandle, platform::FileHandle write_end) {
         static char block[1 << 20];
         uint32_t written = 0;
         return !platform::write_file(write_end, block, sizeof block, &written);
       }},
  };
  for (const auto& operation : operations) {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(operation.what) + ", " + strsignal(signal_number));
      const int code = run_in_child(
          [&] {
            int ends[2];
            if (pipe(ends) != 0) return 10;
            const bool failed = operation.waits(platform::FileHandle{ends[0]}, platform::FileHandle{ends[1]});
            return failed && platform::cancel_requested() ? 0 : 11;
          },
          signal_number);
      EXPECT_EQ(code, 0);
    }
  }
}

// In the run, such a failed call ends it as cancelled (255), and the file it
// was writing goes: here a FIFO that nobody reads, created over as a file.
TEST(BlockingFiles, CancelledWaitingWriteEndsTheRunAsCancelled) {
  TempFolder temp;
  const std::string fifo = temp.path() + "/out.bin";
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int code = run_in_child(
        [&] {
          install_file_hooks();
          try {
            DiskFile file;
            if (!file.create(fifo.c_str())) return 10;
            static char block[1 << 20];
            file.write(block, sizeof block);
            return 11;
          } catch (const FatalExit& exit) {
            return exit.code;
          }
        },
        signal_number);
    EXPECT_EQ(code, kExitUserBreak);
    EXPECT_FALSE(fs::exists(fifo));
  }
}

}  // namespace
