// The text transformations over arbitrary text: detection, the plain text's
// HTML form in a buffer of exactly its measured size, the document in both
// character-set modes, and the plain-text version. Every text sits in a block
// of its exact size, so that a write or read past it is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "presentation/html_detection.h"
#include "presentation/html_document.h"
#include "presentation/html_to_plain_text.h"
#include "presentation/plain_text_to_html.h"
#include "presentation/plain_text_version.h"
#include "runtime/heap_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 100000) return 0;
  char* text = new char[size + 1];
  std::memcpy(text, data, size);
  text[size] = 0;
  const size_t length = std::strlen(text);

  looks_like_html(text);
  const size_t converted = plain_text_html_length(text);
  char* buffer = new char[converted + 1];
  std::memcpy(buffer, text, length + 1);
  if (!plain_text_to_html(buffer, converted + 1) || std::strlen(buffer) != converted) __builtin_trap();
  delete[] buffer;

  for (const bool utf8 : {false, true}) mem_free(build_html_document(text, utf8));
  char* plain = html_to_plain_text(text);
  if (plain && std::strlen(plain) > length) __builtin_trap();
  mem_free(plain);
  mem_free(plain_text_version(text));
  delete[] text;
  return 0;
}
