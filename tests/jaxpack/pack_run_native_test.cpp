// A run of "a" as a packager sees it: the defaults, the closing summary, a
// file that changes while it is packed, and memory that does not grow with
// the size of a file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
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

// One line at the end: files, bytes in, bytes out, ratio, time.
TEST_F(PackRun, SummaryClosesTheRun) {
  ASSERT_EQ(run("a -m0 stored.jax app"), 0) << output_;
  EXPECT_TRUE(printed("jaxpack: stored.jax: 2 files, 15.6 KiB in, ")) << output_;
  ASSERT_EQ(run("a -s out.jax app"), 0) << output_;
  const size_t at = output_.find("jaxpack: out.jax: 2 files, 15.6 KiB in, ");
  ASSERT_NE(at, std::string::npos) << output_;
  unsigned long out_bytes = 0;
  double percent = 0, seconds = -1;
  ASSERT_EQ(
      std::sscanf(output_.c_str() + at, "jaxpack: out.jax: 2 files, 15.6 KiB in, %lu B out (%lf %%), %lf s",
                  &out_bytes, &percent, &seconds),
      3)
      << output_;
  EXPECT_EQ(out_bytes, read("out.jax").size());
  EXPECT_LT(percent, 5.0);
  EXPECT_GE(seconds, 0.0);
}

// A file that grows while it is packed: the archive holds it as it was read
// and tests OK, and jaxpack warns and exits 1.
TEST_F(PackRun, FileGrowingWhilePackedWarnsAndKeepsTheArchiveSound) {
  std::string big;
  for (uint32_t i = 0; big.size() < (size_t{20} << 20); i++)
    big += "record " + std::to_string(i * 7919u % 100003u) + "\n";
  write("big.txt", big);
  std::atomic<bool> done{false};
  std::thread grower([&] {
    while (!done) {
      if (std::FILE* f = std::fopen((dir_ / "big.txt").c_str(), "ab")) {
        std::fputs("more\n", f);
        std::fclose(f);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  const int code = run("a -m1 out.jax big.txt");
  done = true;
  grower.join();
  EXPECT_EQ(code, 1) << output_;
  EXPECT_TRUE(printed("jaxpack: warning: big.txt changed while it was packed")) << output_;
  EXPECT_EQ(run("t out.jax"), 0) << output_;
  EXPECT_TRUE(printed("All OK")) << output_;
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
  {
    std::FILE* f = std::fopen((dir_ / "large.bin").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fseek(f, static_cast<long>(size - 1), SEEK_SET), 0);
    std::fputc('!', f);
    std::fclose(f);
  }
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
