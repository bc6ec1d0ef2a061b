// Mask and name for wildcard_match, split at the first zero byte. Mostly a
// watch for slow inputs: a mask full of stars must not take exponential time.
#include "fuzz/mask_and_name.h"
#include "runtime/wildcard_match.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> mask, name;
  if (split_mask_and_name(data, size, mask, name)) wildcard_match(mask.data(), name.data());
  return 0;
}
