#include <gtest/gtest.h>

#include <string>

#include "platform/disk_space.h"
#include "platform/process.h"
#include "tests/support/temp_folder.h"

namespace {

// A destination still to be made has the room of the nearest folder above it
// that exists; the system's answer moves a little with other writers, so
// the two figures need only be close.
TEST(DiskSpace, FolderStillToBeMadeHasTheRoomOfItsNearestFolder) {
  TempFolder folder;
  uint64_t here = 0;
  uint64_t below = 0;
  ASSERT_TRUE(platform::free_disk_space(folder.path().c_str(), &here));
  ASSERT_TRUE(platform::free_disk_space(folder.file("not\\made\\yet").c_str(), &below));
  const uint64_t difference = here > below ? here - below : below - here;
  EXPECT_LT(difference, uint64_t{64} << 20);
  EXPECT_GT(here, 0u);
  EXPECT_FALSE(platform::free_disk_space("", &here));
}

// Test builds take the figure from the environment, so that a full disk can
// be shown without one.
TEST(DiskSpace, TestBuildsTakeTheFigureFromTheEnvironment) {
  ASSERT_TRUE(platform::set_environment(platform::kFreeSpaceVariable, "12345"));
  uint64_t bytes = 0;
  EXPECT_TRUE(platform::free_disk_space("anywhere", &bytes));
  platform::set_environment(platform::kFreeSpaceVariable, "");
  EXPECT_EQ(bytes, 12345u);
}

}  // namespace
