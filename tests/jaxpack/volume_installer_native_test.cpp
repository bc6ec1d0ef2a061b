// Volume sets end to end: jaxpack -v writes an installer whose module is
// the first volume, the module installs from it in an empty folder and
// follows the set volume by volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/jaxpack/cli_harness.h"
#include "tests/support/sanitized_build.h"

namespace {
namespace fs = std::filesystem;
using jaxpack_test::JaxpackRun;

std::string random_text(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string text(size, 0);
  for (char& c : text) c = static_cast<char>(random());
  return text;
}

// What the case does to the set between packing and installing.
enum class Change { none, old_names, damage_first_part, drop_second_volume };

struct VolumeCase {
  const char* name;
  const char* scheme;  // "" or "-vn"
  Change change;
  int exit_code;
  const char* message;  // expected on stderr, or ""
};

class VolumeInstall : public JaxpackRun {
 protected:
  void SetUp() override {
    JaxpackRun::SetUp();
    module_size_ = fs::file_size(JAXSFX_PATH);
  }

  // Installs the set whose first volume is first from an empty folder.
  int install(const std::string& first) {
    fs::create_directories(dir_ / "out");
    const std::string command = "cd '" + (dir_ / "out").string() + "' && env -u JAXSFX_PASSWORD ../" + first +
                                " >../stdout.txt 2>../stderr.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string text(const fs::path& relative) const {
    const std::vector<uint8_t> bytes = read(relative);
    return std::string(bytes.begin(), bytes.end());
  }

  std::vector<std::string> volumes(const std::string& prefix) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  uint64_t module_size_ = 0;
};

// One file spanning three volumes between two small ones, in both schemes,
// and what a set that is renamed, damaged or incomplete does to it.
TEST_F(VolumeInstall, BigFileAcrossThreeVolumes) {
  const VolumeCase cases[] = {
      {"new scheme", "", Change::none, 0, ""},
      {"old scheme", "-vn", Change::none, 0, ""},
      {"only old-scheme names", "", Change::old_names, 0, ""},
      {"damaged part", "", Change::damage_first_part, 3, "Packed data CRC failed in big.bin"},
      {"missing volume", "", Change::drop_second_volume, 1, "The required volume is absent"},
  };
  // The first volume holds the module and 100,000 bytes; the big file
  // needs most of a second volume and a piece of a third.
  const uint64_t volume_size = module_size_ + 100000;
  const std::string big = random_text(static_cast<size_t>(volume_size + 150000), 7);
  for (const VolumeCase& c : cases) {
    SCOPED_TRACE(c.name);
    JaxpackRun::SetUp();  // a fresh folder per case
    write("first.txt", "before the big one\n");
    write("big.bin", big);
    write("last.txt", "after the big one\n");
    const bool old = std::string(c.scheme) == "-vn";
    ASSERT_EQ(run(std::string("a -v") + std::to_string(volume_size) + " " + c.scheme +
                  " -sfx'" JAXSFX_PATH "' setup first.txt big.bin last.txt"),
              0)
        << output_;
    const std::string first = old ? "setup" : "setup.part1.sfx";
    const std::vector<std::string> set = volumes("setup");
    ASSERT_EQ(set, (old ? std::vector<std::string>{"setup", "setup.j00", "setup.j01"}
                        : std::vector<std::string>{"setup.part1.sfx", "setup.part2.jax", "setup.part3.jax"}));
    EXPECT_LE(fs::file_size(dir_ / first), volume_size);

    if (c.change == Change::old_names) {
      // Named by hand in the old scheme although the set announces the new.
      fs::rename(dir_ / "setup.part2.jax", dir_ / "setup.part1.j00");
      fs::rename(dir_ / "setup.part3.jax", dir_ / "setup.part1.j01");
    } else if (c.change == Change::damage_first_part) {
      std::fstream f(dir_ / first, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(static_cast<std::streamoff>(fs::file_size(dir_ / first) - 1000));
      f.put('\x5A' ^ big[0]);
    } else if (c.change == Change::drop_second_volume) {
      fs::remove(dir_ / "setup.part2.jax");
    }

    EXPECT_EQ(install(first), c.exit_code) << text("stderr.txt");
    if (c.message[0]) {
      EXPECT_NE(text("stderr.txt").find(c.message), std::string::npos) << text("stderr.txt");
    }
    if (c.change == Change::drop_second_volume) {
      // The set is looked over before anything is made: without its second
      // volume nothing is.
      EXPECT_TRUE(fs::is_empty(dir_ / "out"));
    } else {
      EXPECT_EQ(text("out/first.txt"), "before the big one\n");
    }
    if (c.exit_code == 0) {
      EXPECT_TRUE(text("out/big.bin") == big);
      EXPECT_EQ(text("out/last.txt"), "after the big one\n");
      EXPECT_EQ(text("stderr.txt"), "");
    } else {
      // Nothing half-written stays behind.
      EXPECT_FALSE(fs::exists(dir_ / "out/big.bin"));
    }
    if (c.change == Change::damage_first_part) {
      // The walk goes on past the damaged file.
      EXPECT_NE(text("stderr.txt").find("CRC failed in big.bin"), std::string::npos);
      EXPECT_EQ(text("out/last.txt"), "after the big one\n");
    }
  }
}

// Many files over several volumes (those at a boundary split), in folders:
// everything arrives, and the run names each volume it moves to.
TEST_F(VolumeInstall, ManyFilesAcrossVolumes) {
  for (int i = 0; i < 40; i++)
    write("tree/sub/f" + std::to_string(i) + ".txt", random_text(12000 + i * 37, i));
  ASSERT_EQ(run("a -v" + std::to_string(module_size_ + 9000) + " -sfx'" JAXSFX_PATH "' kit.exe tree"), 0)
      << output_;
  const std::vector<std::string> set = volumes("kit.part");
  // A sanitizer build's module is megabytes: each volume holds its size, and
  // the tree fills fewer of them.
  ASSERT_GE(set.size(), sized(4u, 2u));
  EXPECT_EQ(set.front(), "kit.part1.exe");
  EXPECT_EQ(install("kit.part1.exe"), 0) << text("stderr.txt");
  for (int i = 0; i < 40; i++) {
    const std::string name = "tree/sub/f" + std::to_string(i) + ".txt";
    EXPECT_TRUE(text("out/" + name) == text(name)) << name;
  }
  EXPECT_NE(text("stdout.txt").find("Extracting from kit.part2.jax"), std::string::npos)
      << text("stdout.txt");
}

// The sfx command makes an installer of a set's first volume only under a
// name that leads to the same second volume.
TEST_F(VolumeInstall, SfxCommandKeepsTheSetTogether) {
  write("a.bin", random_text(60000, 3));
  ASSERT_EQ(run("a -v30k data a.bin"), 0) << output_;
  ASSERT_EQ(volumes("data.part").front(), "data.part1.jax");
  EXPECT_EQ(run("sfx -m '" JAXSFX_PATH "' data.part2.jax setup.sfx"), 1);
  EXPECT_TRUE(printed("not the first volume")) << output_;
  EXPECT_EQ(run("sfx -m '" JAXSFX_PATH "' data.part1.jax setup.sfx"), 1);
  EXPECT_TRUE(printed("data.part2.jax")) << output_;
  ASSERT_EQ(run("sfx -m '" JAXSFX_PATH "' data.part1.jax data.part1.sfx"), 0) << output_;
  EXPECT_EQ(install("data.part1.sfx"), 0) << text("stderr.txt");
  EXPECT_TRUE(text("out/a.bin") == text("a.bin"));
}

}  // namespace
