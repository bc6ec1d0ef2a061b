/*
 * Forwards allocation, release and reallocation to the platform heap; freeing null does nothing.
 */
#include "runtime/heap_memory.h"

#include "platform/memory.h"

void* mem_alloc(size_t bytes) { return platform::heap_alloc(bytes); }

void mem_free(void* block) {
  if (block) platform::heap_free(block);
}

void* mem_realloc(void* block, size_t bytes) { return platform::heap_realloc(block, bytes); }
