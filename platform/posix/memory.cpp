/*
 * Wraps the C heap, asking for one byte whenever zero bytes are requested, including on
 * reallocation.
 */
#include "platform/memory.h"

#include <cstdlib>

namespace platform {
void* heap_alloc(size_t bytes) { return std::malloc(bytes ? bytes : 1); }
void* heap_realloc(void* block, size_t bytes) { return std::realloc(block, bytes ? bytes : 1); }
void heap_free(void* block) { std::free(block); }
}  // namespace platform
