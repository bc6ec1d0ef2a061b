// Mask and name for mask_matches, split at the first zero byte.
#include "fuzz/mask_and_name.h"
#include "runtime/mask_match.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> mask, name;
  if (split_mask_and_name(data, size, mask, name)) mask_matches(mask.data(), name.data());
  return 0;
}
