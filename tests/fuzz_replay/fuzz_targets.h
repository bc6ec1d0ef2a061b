#pragma once
#include <cstddef>
#include <cstdint>

// A fuzz target's entry, LLVMFuzzerTestOneInput under another name: 0 when
// the input was taken, -1 when it is not worth keeping; a fault traps.
struct FuzzTarget {
  const char* name;  // <name> of fuzz/<name>_fuzz.cpp
  int (*run)(const uint8_t* data, size_t size);
};

extern const FuzzTarget kFuzzTargets[];
extern const size_t kFuzzTargetCount;
