#include "archive/volume_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct NameCase {
  const char* name;
  bool old_style;
  const char* next;
};

std::string next_of(const char* name, bool old_style, size_t size = kNameBufferSize) {
  char buffer[kNameBufferSize];
  std::strcpy(buffer, name);
  next_volume_name(buffer, old_style, size);
  return buffer;
}

constexpr bool kOld = true;
constexpr bool kNew = false;

const NameCase kCases[] = {
    // The old scheme counts in the extension.
    {"archive.jax", kOld, "archive.j00"},
    {"archive.j00", kOld, "archive.j01"},
    {"archive.j09", kOld, "archive.j10"},
    {"archive.j99", kOld, "archive.k00"},
    {"archive.999", kOld, "archive.A00"},
    {"setup.exe", kOld, "setup.j00"},
    {"setup.SFX", kOld, "setup.j00"},
    {"setup.Exe", kOld, "setup.j00"},
    {"setup.", kOld, "setup.j00"},
    {"vol1", kOld, "vol1.j00"},
    {"setup", kOld, "setup.j00"},
    {"data.tar", kOld, "data.t00"},
    {"dir.v1\\data.jax", kOld, "dir.v1\\data.j00"},
    // The new scheme counts the volume number before the extension.
    {"name.part1.jax", kNew, "name.part2.jax"},
    {"x.part9.jax", kNew, "x.part10.jax"},
    {"x.part99.jax", kNew, "x.part100.jax"},
    {"x.part09.jax", kNew, "x.part10.jax"},
    {"setup.part1.exe", kNew, "setup.part2.jax"},
    {"setup.part1.SFX", kNew, "setup.part2.jax"},
    {"vol1", kNew, "vol2.jax"},
    {"999.jax", kNew, "1000.jax"},
    {"name.part01of3.jax", kNew, "name.part02of3.jax"},
    {"name.part1", kNew, "name.part2"},
    // Without any digit the first character counts; such a name is not
    // expected to exist (the old-style name is tried next).
    {"setup.exe", kNew, "tetup.jax"},
    {"data", kNew, "eata.jax"},
};

TEST(VolumeName, FollowsBothSchemes) {
  for (const NameCase& c : kCases) {
    EXPECT_EQ(next_of(c.name, c.old_style), c.next) << c.name << (c.old_style ? " (old)" : " (new)");
  }
}

// A name at the end of its buffer is cut, never written past it.
TEST(VolumeName, StaysInsideTheBuffer) {
  const std::string long_name(kNameBufferSize - 2, 'a');
  for (const bool old_style : {true, false}) {
    std::string nines = std::string(kNameBufferSize - 10, 'n') + ".part99";
    for (const std::string& name : {long_name, nines}) {
      char buffer[kNameBufferSize + 8];
      std::memset(buffer, 0x5A, sizeof(buffer));
      std::strcpy(buffer, name.c_str());
      next_volume_name(buffer, old_style, kNameBufferSize);
      EXPECT_LT(std::strlen(buffer), static_cast<size_t>(kNameBufferSize));
      for (size_t i = kNameBufferSize; i < sizeof(buffer); i++) EXPECT_EQ(buffer[i], 0x5A);
    }
  }
}

}  // namespace
