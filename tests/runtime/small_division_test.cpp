/*
 * Checks that platform::divide_by_small divides a 64-bit value in place by a 32-bit divisor,
 * leaving the quotient and returning the remainder, exactly as / and % do.
 */
#include "platform/small_division.h"

#include <gtest/gtest.h>

#include <stdint.h>

namespace {

TEST(SmallDivision, AgreesWithTheCompilersDivision) {
  // The values sit on both sides of the 16-bit and 32-bit limits and reach the top bit and
  // UINT64_MAX.
  const uint64_t values[] = {0,
                             1,
                             9,
                             10,
                             65535,
                             65536,
                             0xFFFFFFFFull,
                             0x100000000ull,
                             1234567890123456789ull,
                             0x8000000000000000ull,
                             UINT64_MAX};
  const uint32_t divisors[] = {1, 7, 10, 100, 65535};
  for (const uint64_t value : values) {
    for (const uint32_t divisor : divisors) {
      uint64_t quotient = value;
      // The quotient is written back over the dividend, so it starts as a copy of value.
      const uint32_t remainder = platform::divide_by_small(&quotient, divisor);
      EXPECT_EQ(quotient, value / divisor) << value << " / " << divisor;
      EXPECT_EQ(remainder, value % divisor) << value << " % " << divisor;
    }
  }
}

}  // namespace
