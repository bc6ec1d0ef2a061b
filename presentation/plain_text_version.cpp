/*
 * Builds what a dialog control shows: HTML is stripped directly, and plain text is converted to
 * HTML first.
 */
#include "presentation/plain_text_version.h"

#include <cstring>

#include "presentation/html_detection.h"
#include "presentation/html_to_plain_text.h"
#include "presentation/plain_text_to_html.h"
#include "runtime/heap_memory.h"

char* plain_text_version(const char* text) {
  if (looks_like_html(text)) return html_to_plain_text(text);
  const size_t length = std::strlen(text);
  const size_t converted = plain_text_html_length(text);
  // Large enough both for the copy made below and for the converted form that plain_text_to_html
  // writes in place.
  const size_t capacity = (converted > length ? converted : length) + 1;
  char* copy = static_cast<char*>(mem_alloc(capacity));
  if (!copy) return nullptr;
  std::memcpy(copy, text, length + 1);
  plain_text_to_html(copy, capacity);  // short of memory: the text as it is
  char* result = html_to_plain_text(copy);
  mem_free(copy);
  return result;
}
