#pragma once
#include <stdint.h>

namespace platform {
// Divides *value by divisor (1 to 65535) in place and returns the remainder,
// 16 bits at a time with 32-bit divisions: the 32-bit module needs no 64-bit
// division routines from the compiler's runtime for its few numbers of that
// width.
inline uint32_t divide_by_small(uint64_t* value, uint32_t divisor) {
  uint64_t quotient = 0;
  uint32_t remainder = 0;
  for (int shift = 48; shift >= 0; shift -= 16) {
    const uint32_t part = (remainder << 16) | static_cast<uint32_t>((*value >> shift) & 0xFFFF);
    quotient = (quotient << 16) | part / divisor;
    remainder = part % divisor;
  }
  *value = quotient;
  return remainder;
}
}  // namespace platform
