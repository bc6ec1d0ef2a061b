// The progress line's arithmetic and the numbers the summary shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tools/jaxpack/progress.h"

namespace {

TEST(ProgressText, PercentOfTheBytesRead) {
  struct Case {
    uint64_t done;
    uint64_t total;
    const char* text;
  };
  const uint64_t gib = uint64_t{1} << 30;
  // The percent is truncated, so 999 of 1000 shows 99, and it is padded to three columns. A total
  // of zero leaves out both the percent and the "of" part.
  const Case cases[] = {
      {0, 1000, "x   0%  0 B of 1000 B"},
      {500, 1000, "x  50%  500 B of 1000 B"},
      {999, 1000, "x  99%  999 B of 1000 B"},
      {1000, 1000, "x 100%  1000 B of 1000 B"},
      {1500, 1000, "x 100%  1000 B of 1000 B"},  // never past the total
      {3 * gib / 2, 5 * gib, "x  30%  1.5 GiB of 5.0 GiB"},
      {UINT64_MAX / 2, UINT64_MAX, "x  50%  8388608.0 TiB of 16777216.0 TiB"},  // no overflow
      {12345, 0, "x  12.1 KiB"},                                                // total unknown
  };
  for (const Case& c : cases) {
    EXPECT_EQ(jaxpack::progress_text("x", c.done, c.total), c.text) << c.done << " of " << c.total;
  }
}

TEST(ProgressText, ByteCounts) {
  // Below 1024 the count is printed in whole bytes; from there on it uses one decimal in the
  // largest unit: 20000 / 1024 = 19.53, shown as 19.5 KiB.
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "0 B"},          {1023, "1023 B"},      {1024, "1.0 KiB"},
      {20000, "19.5 KiB"}, {5u << 20, "5.0 MiB"}, {uint64_t{5} << 30, "5.0 GiB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(jaxpack::byte_count_text(bytes), text);
}

TEST(ProgressText, SummaryLine) {
  // The ratio is out / in (250 / 1000 = 25.0 %), and packed data is out minus headers (250 - 90 =
  // 160). When in is 0 the ratio is left out, and a count of 1 reads "file".
  EXPECT_EQ(jaxpack::summary_text("out.jax", 3, 1000, 250, 90, 1.5),
            "out.jax: 3 files, 1000 B in, 250 B out (25.0 %): headers 90 B, packed data 160 B, 1.50 s");
  EXPECT_EQ(jaxpack::summary_text("one.jax", 1, 0, 70, 70, 0.01),
            "one.jax: 1 file, 0 B in, 70 B out: headers 70 B, packed data 0 B, 0.01 s");
  // An installer's ratio is its archive's; module and catalogue stand apart.
  EXPECT_EQ(
      jaxpack::summary_text("setup", 2, 215, 180, 120, 0.01, 121000, 2048),
      "setup: 2 files, 215 B in, 180 B out (83.7 %): headers 120 B, packed data 60 B + module 118.2 KiB "
      "+ catalogue 2.0 KiB, 0.01 s");
  // Without the last argument, no catalogue term is printed.
  EXPECT_EQ(
      jaxpack::summary_text("setup", 2, 215, 180, 120, 0.01, 121000),
      "setup: 2 files, 215 B in, 180 B out (83.7 %): headers 120 B, packed data 60 B + module 118.2 KiB, "
      "0.01 s");
  // 8178892 B is 7.8 MiB, 1937312 B is 1.8 MiB, and 1937312 - 245510 = 1691802 B is 1.6 MiB.
  EXPECT_EQ(jaxpack::summary_text("big.jax", 3144, 8178892, 1937312, 245510, 2.5),
            "big.jax: 3144 files, 7.8 MiB in, 1.8 MiB out (23.7 %): headers 239.8 KiB, packed data 1.6 MiB, "
            "2.50 s");
}

}  // namespace
