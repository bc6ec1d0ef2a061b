#pragma once
#include <cstddef>

// Every block of the module comes from the process heap through these three,
// so that one place decides how memory is obtained. Blocks are not
// zero-filled; a failed call returns null and the caller decides what that
// means (the growable arrays treat it as fatal).
void* mem_alloc(size_t bytes);
void mem_free(void* block);                    // null is ignored
void* mem_realloc(void* block, size_t bytes);  // null block: allocates; the block may move
