// The same tree and switches give the same installer, byte for byte, and
// SOURCE_DATE_EPOCH clamps later file times to it, so that a distribution
// can build an installer again and get the same bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <string>
#include <vector>

#include "tests/jaxpack/cli_harness.h"
#include "tests/support/module_stand_in.h"

namespace {
using jaxpack_test::JaxpackRun;
namespace fs = jaxpack_test::fs;

constexpr long long kEpoch = 1700000000;  // 2023-11-14

class ReproducibleInstaller : public JaxpackRun {
 protected:
  void SetUp() override {
    JaxpackRun::SetUp();
    write("app/readme.txt", std::string(3000, 'r') + "\n");
    write("app/bin/tool", "#!/bin/sh\necho tool\n");
    fs::permissions(dir_ / "app/bin/tool", static_cast<fs::perms>(0755));
    std::string table(30000, 0);
    uint32_t state = 99;
    for (char& c : table) {
      state = state * 1103515245u + 12345u;
      c = static_cast<char>(state >> 23);
    }
    write("app/data/table.bin", table);
    fs::create_symlink("../readme.txt", dir_ / "app/bin/readme");
    write("comment.txt", "Title=Tiny\n");
    write("module.bin", jax_test::module_stand_in(4000, 'M'));
  }

  // Every file and folder below app gets this modification time.
  void set_times(long long seconds) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir_ / "app")) {
      if (entry.is_symlink()) continue;
      const struct utimbuf times = {static_cast<time_t>(seconds), static_cast<time_t>(seconds)};
      ASSERT_EQ(utime(entry.path().c_str(), &times), 0);
    }
    const struct utimbuf times = {static_cast<time_t>(seconds), static_cast<time_t>(seconds)};
    ASSERT_EQ(utime((dir_ / "app").c_str(), &times), 0);
  }

  // Packs app with these switches into name and returns all the bytes
  // written (the volumes of a set one after the other).
  std::vector<uint8_t> pack(const std::string& switches, const std::string& environment = "") {
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename().string().rfind("setup", 0) == 0) fs::remove(entry.path());
    }
    EXPECT_EQ(run("a " + switches + " setup app", environment), 0) << output_;
    std::vector<uint8_t> bytes;
    for (const char* name : {"setup", "setup.part1.sfx", "setup.part2.jax", "setup.part3.jax"}) {
      if (!fs::exists(dir_ / name)) continue;
      const std::vector<uint8_t> part = read(name);
      bytes.insert(bytes.end(), part.begin(), part.end());
    }
    EXPECT_FALSE(bytes.empty());
    return bytes;
  }
};

TEST_F(ReproducibleInstaller, SameTreeSameBytes) {
  const char* const switch_sets[] = {
      "-sfx'" JAXSFX_PATH "' -m5 -s -zcomment.txt",
      "-sfx'" JAXSFX_PATH "' -m3 -mc",
      "-sfxmodule.bin -m2 -s- -v20k",
      "-m0",
  };
  for (const char* switches : switch_sets) {
    SCOPED_TRACE(switches);
    const std::vector<uint8_t> first = pack(switches);
    const std::vector<uint8_t> second = pack(switches);
    EXPECT_TRUE(first == second);
  }
}

// Times later than SOURCE_DATE_EPOCH become it; earlier ones stay. A tree
// checked out again (all times new) gives the installer of the first build.
TEST_F(ReproducibleInstaller, SourceDateEpochClampsLaterTimes) {
  const std::string epoch = "SOURCE_DATE_EPOCH=" + std::to_string(kEpoch) + " ";
  const std::string switches = "-sfx'" JAXSFX_PATH "' -m5 -s -zcomment.txt";
  set_times(kEpoch + 86400 * 30);
  const std::vector<uint8_t> built = pack(switches, epoch);
  set_times(kEpoch + 86400 * 400);
  EXPECT_TRUE(pack(switches, epoch) == built);
  EXPECT_FALSE(pack(switches) == built);

  // Extracted, a clamped file carries the epoch; an older one its own time.
  set_times(kEpoch + 86400 * 400);
  const struct utimbuf older = {static_cast<time_t>(kEpoch - 86400), static_cast<time_t>(kEpoch - 86400)};
  ASSERT_EQ(utime((dir_ / "app/readme.txt").c_str(), &older), 0);
  pack(switches, epoch);
  ASSERT_EQ(run("x setup dest"), 0) << output_;
  struct stat info {};
  ASSERT_EQ(stat((dir_ / "dest/app/data/table.bin").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtime, kEpoch);
  ASSERT_EQ(stat((dir_ / "dest/app/readme.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtime, kEpoch - 86400);

  // A value that is not a number of seconds is ignored with a note.
  const std::vector<uint8_t> unclamped = pack(switches);
  EXPECT_TRUE(pack(switches, "SOURCE_DATE_EPOCH=yesterday ") == unclamped);
  EXPECT_TRUE(printed("ignoring SOURCE_DATE_EPOCH=yesterday")) << output_;
}

}  // namespace
