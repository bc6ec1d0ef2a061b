/*
 * Converts plain text for the browser with one walk, convert, that only measures when given no
 * buffer and also writes when given one; plain_text_to_html measures, refuses a result that would
 * not fit, writes into a scratch buffer and copies it back, since writing in place would overwrite
 * unread text.
 */
#include "presentation/plain_text_to_html.h"

#include "runtime/byte_text.h"
#include "runtime/heap_memory.h"

namespace {
bool is_line_break(const char* p) { return p[0] == '\r' && p[1] == '\n'; }

// Writes the converted text to out when out is set; returns its length either
// way, so that one walk both measures and writes.
size_t convert(const char* text, char* out) {
  size_t length = 0;
  auto put = [&](const char* piece, size_t n) {
    if (out) mem_copy(out + length, piece, static_cast<int>(n));
    length += n;
  };
  put(kPlainTextStyle, sizeof(kPlainTextStyle) - 1);
  for (size_t i = 0; text[i];) {
    if (is_line_break(text + i) && is_line_break(text + i + 2)) {
      for (i += 2; is_line_break(text + i); i += 2) put("<br>", 4);
    } else if (text[i] == ' ' && i > 0 && text[i - 1] == ' ') {
      put("&nbsp;", 6);
      i++;
    } else {
      put(text + i, 1);
      i++;
    }
  }
  if (out) out[length] = 0;
  return length;
}
}  // namespace

size_t plain_text_html_length(const char* text) { return convert(text, nullptr); }

bool plain_text_to_html(char* text, size_t capacity) {
  const size_t length = convert(text, nullptr);
  if (length >= capacity) return false;
  char* work = static_cast<char*>(mem_alloc(length + 1));
  if (!work) return false;
  convert(text, work);
  mem_copy(text, work, static_cast<int>(length + 1));
  mem_free(work);
  return true;
}
