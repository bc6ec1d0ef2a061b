#pragma once
#include <cstddef>

// Sanitizer builds run the code many times slower. The long tests take the
// same paths there with less data: sized(normal, sanitized) gives the size
// for this build.
#ifdef JAX_SANITIZED
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif

constexpr size_t sized(size_t normal, size_t sanitized) { return kSanitizedBuild ? sanitized : normal; }
