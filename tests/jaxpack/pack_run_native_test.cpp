// A run of "a" as a packager sees it: the defaults, the closing summary, a
// file that changes while it is packed, a signal that ends the run, and
// memory that does not grow with the size of a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/jaxpack/cli_harness.h"
#include "tests/support/module_stand_in.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JAXPACK_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define JAXPACK_TEST_SANITIZED 1
#endif

namespace {
using jaxpack_test::JaxpackRun;
namespace fs = jaxpack_test::fs;

class PackRun : public JaxpackRun {
 protected:
  void SetUp() override {
    JaxpackRun::SetUp();
    std::string text;
    for (int i = 0; i < 400; i++) text += "line " + std::to_string(i % 7) + " of the notes\n";
    write("app/notes.txt", text);
    write("app/copy.txt", text);
    write("module.bin", jax_test::module_stand_in(4000, 'M'));
  }
};

// Packed by default; an installer solid unless -s- says otherwise.
TEST_F(PackRun, DefaultsPackAndMakeInstallersSolid) {
  struct Case {
    const char* add;
    const char* archive;
    bool solid;
  };
  const Case cases[] = {
      {"a out.jax app", "out.jax", false},
      {"a -sfxmodule.bin setup.exe app", "setup.exe", true},
      {"a -s- -sfxmodule.bin setup.exe app", "setup.exe", false},
      {"a -s out.jax app", "out.jax", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.add);
    ASSERT_EQ(run(c.add), 0) << output_;
    ASSERT_EQ(run(std::string("l ") + c.archive), 0) << output_;
    EXPECT_TRUE(printed(" m3 ")) << output_;
    EXPECT_EQ(printed("Archive flags: solid"), c.solid) << output_;
    EXPECT_EQ(run(std::string("t ") + c.archive), 0) << output_;
  }
}

// One line at the end: files, bytes in, bytes out, ratio, the archive's
// header bytes and data bytes, time.
TEST_F(PackRun, SummaryClosesTheRun) {
  ASSERT_EQ(run("a -m0 stored.jax app"), 0) << output_;
  EXPECT_TRUE(printed("jaxpack: stored.jax: 2 files, 15.6 KiB in, ")) << output_;
  // Stored, the data areas are the files' bytes.
  EXPECT_TRUE(printed(", packed data 15.6 KiB, ")) << output_;
  ASSERT_EQ(run("a -s out.jax app"), 0) << output_;
  const size_t at = output_.find("jaxpack: out.jax: 2 files, 15.6 KiB in, ");
  ASSERT_NE(at, std::string::npos) << output_;
  unsigned long out_bytes = 0, header_bytes = 0, data_bytes = 0;
  double percent = 0, seconds = -1;
  ASSERT_EQ(std::sscanf(output_.c_str() + at,
                        "jaxpack: out.jax: 2 files, 15.6 KiB in, %lu B out (%lf %%): headers %lu B, "
                        "packed data %lu B, %lf s",
                        &out_bytes, &percent, &header_bytes, &data_bytes, &seconds),
            5)
      << output_;
  EXPECT_EQ(out_bytes, read("out.jax").size());
  EXPECT_EQ(header_bytes + data_bytes, out_bytes);
  // At least the signature, the main block, three blocks (a folder, two
  // files) of 32 bytes before their names, and the end block.
  EXPECT_GE(header_bytes, 7u + 13 + 3 * 32 + 7) << output_;
  EXPECT_LT(percent, 5.0);
  EXPECT_GE(seconds, 0.0);
}

// A file that changes while it is packed, by any method: the archive holds
// it as it was read and tests OK, and jaxpack warns and exits 1. The file
// grows, or is written in place with its size and modification time kept
// (as a tool that restores the time does, or a write within the clock
// tick of the last one).
TEST_F(PackRun, FileChangingWhilePackedWarnsAndKeepsTheArchiveSound) {
  enum class Change { grows, rewritten_in_place };
  const struct {
    Change change;
    const char* level;
  } cases[] = {
      {Change::grows, "-m1"},
      {Change::grows, "-m0"},
      {Change::rewritten_in_place, "-m1"},
      {Change::rewritten_in_place, "-m0"},
  };
  std::string big;
  for (uint32_t i = 0; big.size() < (size_t{20} << 20); i++)
    big += "record " + std::to_string(i * 7919u % 100003u) + "\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.level) + (c.change == Change::grows ? " grows" : " rewritten in place"));
    write("big.txt", big);
    const std::string path = (dir_ / "big.txt").string();
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    std::atomic<bool> done{false};
    std::thread changer([&] {
      for (uint32_t round = 0; !done; round++) {
        if (c.change == Change::grows) {
          if (std::FILE* f = std::fopen(path.c_str(), "ab")) {
            std::fputs("more\n", f);
            std::fclose(f);
          }
        } else if (const int fd = open(path.c_str(), O_WRONLY); fd >= 0) {
          const char digit = static_cast<char>('0' + round % 10);
          const off_t at = static_cast<off_t>(round * 65537u % big.size());
          if (pwrite(fd, &digit, 1, at) == 1) {
            const timespec times[2] = {before.st_atim, before.st_mtim};
            futimens(fd, times);
          }
          close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    const int code = run(std::string("a ") + c.level + " out.jax big.txt");
    done = true;
    changer.join();
    EXPECT_EQ(code, 1) << output_;
    EXPECT_TRUE(printed("jaxpack: warning: big.txt changed while it was packed")) << output_;
    EXPECT_EQ(run("t out.jax"), 0) << output_;
    EXPECT_TRUE(printed("All OK")) << output_;
  }
}

// A sparse file of size bytes (costs no disk), with one byte at its end.
void make_sparse_file(const fs::path& path, uint64_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(fseeko(f, static_cast<off_t>(size - 1), SEEK_SET), 0);
  std::fputc('!', f);
  std::fclose(f);
}

// SIGTERM or SIGINT in the middle of a run: the process ends by that
// signal, leaves no temporary file beside the output, and an archive of
// that name from before is as it was.
TEST_F(PackRun, EndingSignalsLeaveNoTemporaryFile) {
  make_sparse_file(dir_ / "large.bin", uint64_t{4} << 30);
  const std::string old_archive = "the archive from before\n";
  for (const int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal_number));
    write("out.jax", old_archive);
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(127);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      signal(SIGINT, SIG_DFL);
      signal(SIGTERM, SIG_DFL);
      execl(JAXPACK_PATH, "jaxpack", "a", "-m3", "out.jax", "large.bin", static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    // Wait until the temporary file is there and being written.
    bool writing = false;
    for (int i = 0; i < 2000 && !writing; i++) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
        const std::string name = entry.path().filename().string();
        std::error_code error;
        if (name.rfind("out.jax.jaxpack-", 0) == 0 && fs::file_size(entry.path(), error) > 0 && !error)
          writing = true;
      }
    }
    EXPECT_TRUE(writing);
    kill(pid, signal_number);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
      EXPECT_EQ(entry.path().filename().string().find(".jaxpack-"), std::string::npos) << entry.path();
    }
    const std::vector<uint8_t> kept = read("out.jax");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), old_archive);
  }
}

// The peak memory of a child that runs command, in KiB.
long child_peak_kib(const std::string& command) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_ends[0]);
    const int status = std::system(command.c_str());
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const long peak = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
    const ssize_t written = write(pipe_ends[1], &peak, sizeof peak);
    _exit(written == sizeof peak ? 0 : 1);
  }
  close(pipe_ends[1]);
  long peak = -1;
  if (read(pipe_ends[0], &peak, sizeof peak) != sizeof peak) peak = -1;
  close(pipe_ends[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return peak;
}

// Packing a file takes memory for the window and the packer, not for the
// file: a 128 MiB file (sparse, so it costs no disk) packs in far less.
TEST_F(PackRun, MemoryDoesNotGrowWithTheFile) {
#if defined(JAXPACK_TEST_SANITIZED)
  GTEST_SKIP() << "the sanitizer's own memory hides the packer's";
#endif
  const uint64_t size = uint64_t{128} << 20;
  make_sparse_file(dir_ / "large.bin", size);
  for (const char* level : {"-m0", "-m1"}) {
    SCOPED_TRACE(level);
    const long peak = child_peak_kib("cd '" + dir_.string() + "' && '" JAXPACK_PATH "' a " + level +
                                     " out.jax large.bin >/dev/null 2>&1");
    ASSERT_GT(peak, 0);
    EXPECT_LT(static_cast<uint64_t>(peak) * 1024, size / 2) << peak << " KiB";
    EXPECT_EQ(run("t out.jax"), 0) << output_;
  }
}

}  // namespace
