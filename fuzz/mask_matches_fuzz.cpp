// Mask and name for mask_matches, split at the first zero byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/mask_match.h"
#include "runtime/name_parts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  size_t mask_size = split ? static_cast<size_t>(split - data) : size;
  size_t name_size = split ? size - mask_size - 1 : 0;
  if (mask_size >= kNameBufferSize || name_size >= kNameBufferSize) return 0;
  // Exact-sized copies, so a read past a terminator shows.
  std::vector<char> mask(data, data + mask_size);
  mask.push_back(0);
  std::vector<char> name;
  if (split) name.assign(split + 1, split + 1 + name_size);
  name.push_back(0);
  mask_matches(mask.data(), name.data());
  return 0;
}
