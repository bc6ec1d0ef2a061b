/*
 * Allocates, resizes and frees blocks on the process heap; resizing a null block allocates a new
 * one, and freeing null does nothing.
 */
#include "platform/memory.h"

#include <windows.h>

namespace platform {
void* heap_alloc(size_t bytes) { return HeapAlloc(GetProcessHeap(), 0, bytes); }
void* heap_realloc(void* block, size_t bytes) {
  if (!block) return HeapAlloc(GetProcessHeap(), 0, bytes);
  return HeapReAlloc(GetProcessHeap(), 0, block, bytes);
}
void heap_free(void* block) {
  if (block) HeapFree(GetProcessHeap(), 0, block);
}
}  // namespace platform
