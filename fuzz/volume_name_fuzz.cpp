// Volume names in both schemes from any name (a module path or a name the
// user typed): the next name must stay inside its buffer, whatever the
// buffer's size, and stay terminated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "archive/volume_name.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks a buffer size, from tight to the usual 1024.
  const size_t capacity = data[0] < 128 ? static_cast<size_t>(data[0]) % 24 + 2 : kNameBufferSize;
  data++;
  size--;
  size_t length = 0;
  while (length < size && data[length] != 0 && length + 1 < capacity) length++;
  for (const bool old_style : {false, true}) {
    std::unique_ptr<char[]> name(new char[capacity]);
    std::memcpy(name.get(), data, length);
    name[length] = 0;
    for (int round = 0; round < 3; round++) {
      next_volume_name(name.get(), old_style, capacity);
      if (std::memchr(name.get(), 0, capacity) == nullptr) std::abort();
    }
  }
  return 0;
}
