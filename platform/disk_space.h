#pragma once
#include <cstdint>

#if defined(JAX_FREE_SPACE_SWITCH)
#include "platform/process.h"
#endif

namespace platform {
// The bytes that the user running the process may still write on the file
// system that holds path: the free space of path's folder, or of the
// nearest folder above it that exists (a destination is often made by the
// run itself). False when the system cannot tell.
bool free_disk_space(const char* path, uint64_t* bytes);

#if defined(JAX_FREE_SPACE_SWITCH)
// Test builds only: the environment variable that, when set to a number of
// bytes, stands in for the file system's answer, so that a full disk can be
// shown without one. The shipped module is built without it.
inline constexpr char kFreeSpaceVariable[] = "JAX_TEST_FREE_SPACE";
// The number the variable holds; false when it is not set.
inline bool free_space_override(uint64_t* bytes) {
  char text[32];
  if (!get_environment(kFreeSpaceVariable, text, sizeof(text)) || text[0] == 0) return false;
  uint64_t value = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; p++)
    value = value * 10 + static_cast<uint64_t>(*p - '0');
  *bytes = value;
  return true;
}
#endif
}  // namespace platform
