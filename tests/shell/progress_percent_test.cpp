#include "shell/progress_percent.h"

#include <gtest/gtest.h>

namespace {

struct PercentCase {
  uint32_t done;
  uint32_t total;
  uint32_t percent;
};

TEST(ProgressPercent, ShareOfTotal) {
  const PercentCase cases[] = {
      {50, 200, 25},
      {300, 200, 100},  // more done than the total
      {5, 0, 0},        // no total
      {0, 0, 0},
      {0, 200, 0},
      {200, 200, 100},
      {1, 3, 33},                       // rounds down
      {2560000, 5120000, 50},           // both lose 8 bits: 10,000 * 100 / 20,000
      {1000000, 4000000, 25},           // a million itself is not shifted
      {1000001, 200, 0},                // shifted, the total is 0
      {0xFFFFFFFFu, 0xFFFFFFFFu, 100},  // no overflow at the top of the range
      {0x80000000u, 0xFFFFFFFFu, 50},
  };
  for (const PercentCase& c : cases) {
    EXPECT_EQ(progress_percent(c.done, c.total), c.percent) << c.done << " of " << c.total;
  }
}

}  // namespace
