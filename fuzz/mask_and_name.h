#pragma once
// The mask and name fuzz targets share one input form: mask and name split
// at the first zero byte, each copied into a buffer of exactly its size plus
// the terminator, so that a read past a terminator shows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/name_parts.h"

// False when either text would not fit the module's name buffers.
inline bool split_mask_and_name(const uint8_t* data, size_t size, std::vector<char>& mask,
                                std::vector<char>& name) {
  const uint8_t* split = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  size_t mask_size = split ? static_cast<size_t>(split - data) : size;
  size_t name_size = split ? size - mask_size - 1 : 0;
  if (mask_size >= kNameBufferSize || name_size >= kNameBufferSize) return false;
  mask.assign(data, data + mask_size);
  mask.push_back(0);
  name.clear();
  if (split) name.assign(split + 1, split + 1 + name_size);
  name.push_back(0);
  return true;
}
