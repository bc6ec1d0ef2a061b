// What an installer restores of each entry: its name, its modification time
// to the archive's 100 ns and its mode, whether the entry's header carries
// an extended time (odd seconds, fractions) or holds the time in its DOS
// time alone (whole even seconds), and whatever form its name takes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/jaxpack/cli_harness.h"

namespace {
using jaxpack_test::JaxpackRun;
namespace fs = std::filesystem;

class InstalledTimes : public JaxpackRun {};

TEST_F(InstalledTimes, ModuleRestoresNamesTimesAndModes) {
  const struct {
    const char* path;
    long seconds;
    long nanoseconds;
    unsigned mode;
  } entries[] = {
      {"app/even.txt", 1736000000, 0, 0644},
      {"app/odd.txt", 1736000001, 0, 0600},
      {"app/fraction.txt", 1736000000, 123456700, 0644},
      {"app/odd-fraction.txt", 1736000003, 999999900, 0640},
      {"app/bin/tool", 1736000010, 0, 0755},
      {"app/read-only", 1736000012, 0, 0444},
      {"app/\xCE\xA9mega.txt", 1736000014, 0, 0644},
      {"app/\xCE\xA9mega-odd.txt", 1736000015, 500000000, 0644},
  };
  for (const auto& e : entries) {
    write(e.path, e.path);
    fs::permissions(dir_ / e.path, static_cast<fs::perms>(e.mode));
    const timespec times[2] = {{e.seconds, e.nanoseconds}, {e.seconds, e.nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir_ / e.path).c_str(), times, 0), 0) << e.path;
  }
  ASSERT_EQ(run("a -sfx'" JAXSFX_PATH "' -m3 setup app"), 0) << output_;
  const std::string command =
      "cd '" + dir_.string() + "' && mkdir out && cd out && ../setup -s >../stdout 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  for (const auto& e : entries) {
    SCOPED_TRACE(e.path);
    struct stat source {};
    struct stat installed {};
    ASSERT_EQ(stat((dir_ / e.path).c_str(), &source), 0);
    ASSERT_EQ(stat((dir_ / "out" / e.path).c_str(), &installed), 0);
    EXPECT_EQ(installed.st_mode & 07777, e.mode);
    const std::vector<uint8_t> content = read(fs::path("out") / e.path);
    EXPECT_EQ(std::string(content.begin(), content.end()), e.path);
    EXPECT_EQ(installed.st_mtim.tv_sec, e.seconds);
    EXPECT_EQ(installed.st_mtim.tv_nsec, e.nanoseconds);
  }
}

}  // namespace
