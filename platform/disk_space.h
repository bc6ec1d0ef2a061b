#pragma once
#include <cstdint>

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
#endif
}  // namespace platform
