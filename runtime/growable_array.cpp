#include "runtime/growable_array.h"

#include <cstdint>

#include "runtime/error_reports.h"

void* grow_array_block(void* block, int32_t& length, int32_t& capacity, int32_t n, size_t element_size) {
  // The sums are formed in 64 bits: near the top of the signed 32-bit range
  // they would otherwise wrap to a small or negative size and the array would
  // be written past its end.
  const int64_t new_length = static_cast<int64_t>(length) + n;
  if (new_length < 0 || new_length > INT32_MAX) fatal_out_of_memory();
  if (capacity >= new_length) {
    length = static_cast<int32_t>(new_length);
    return block;
  }
  int64_t new_capacity = static_cast<int64_t>(capacity) + capacity / 4 + 32;
  if (new_capacity < new_length) new_capacity = new_length;
  if (new_capacity > INT32_MAX) new_capacity = INT32_MAX;
  if (static_cast<uint64_t>(new_capacity) > SIZE_MAX / element_size) fatal_out_of_memory();
  void* grown = mem_realloc(block, static_cast<size_t>(new_capacity) * element_size);
  if (!grown) fatal_out_of_memory();
  length = static_cast<int32_t>(new_length);
  capacity = static_cast<int32_t>(new_capacity);
  return grown;
}

void* allocate_array_block(int32_t n, size_t element_size) {
  if (n < 0 || static_cast<uint64_t>(n) > SIZE_MAX / element_size) fatal_out_of_memory();
  if (n == 0) return nullptr;
  void* block = mem_alloc(static_cast<size_t>(n) * element_size);
  if (!block) fatal_out_of_memory();
  return block;
}
