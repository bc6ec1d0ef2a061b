#pragma once
#include <cstddef>

// Copies into the fixed name buffers of the file layer. A text that does not
// fit is cut and still terminated, so no name ever runs past its buffer.
inline void copy_bounded(char* dst, const char* src, size_t size) {
  size_t i = 0;
  if (src)
    for (; i + 1 < size && src[i]; i++) dst[i] = src[i];
  dst[i] = 0;
}

inline void copy_bounded(char16_t* dst, const char16_t* src, size_t size) {
  size_t i = 0;
  if (src)
    for (; i + 1 < size && src[i]; i++) dst[i] = src[i];
  dst[i] = 0;
}

inline bool is_empty_text(const char* text) { return !text || !text[0]; }
inline bool is_empty_text(const char16_t* text) { return !text || !text[0]; }

// Appends text to the terminated text in out (size bytes) as far as it
// fits; false when it had to be cut.
inline bool append_bounded_text(char* out, size_t size, const char* text) {
  size_t used = 0;
  while (used < size && out[used]) used++;
  if (used >= size) return false;
  size_t i = 0;
  for (; used + 1 < size && text[i]; i++) out[used++] = text[i];
  out[used] = 0;
  return text[i] == 0;
}
