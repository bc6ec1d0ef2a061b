#include "presentation/html_to_plain_text.h"

#include <cstring>

#include "runtime/heap_memory.h"

char* html_to_plain_text(const char* text) {
  const size_t n = std::strlen(text);
  char* copy = static_cast<char*>(mem_alloc(n + 1));
  std::memcpy(copy, text, n + 1);
  return copy;
}
