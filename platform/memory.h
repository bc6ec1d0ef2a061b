#pragma once
#include <cstddef>

// The process heap. Blocks are not zero-filled; a failed call returns null.
namespace platform {
void* heap_alloc(size_t bytes);
void* heap_realloc(void* block, size_t bytes);  // null block: allocates
void heap_free(void* block);                    // null is ignored
}  // namespace platform
