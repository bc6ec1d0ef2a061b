#include "presentation/html_document.h"

#include <cstdint>
#include <cstring>

#include "platform/system_version.h"
#include "presentation/html_detection.h"
#include "presentation/plain_text_to_html.h"
#include "presentation/tag_match.h"
#include "presentation/utf8_encoding.h"
#include "runtime/byte_text.h"
#include "runtime/heap_memory.h"
#include "runtime/text_conversion.h"

namespace {
constexpr char kDocumentStart[] = "<html>";
constexpr char kDocumentEnd[] = "</html>";
constexpr char kCharsetHead[] = "<head><meta http-equiv=\"content-type\" content=\"text/html; charset=";
constexpr char kCharsetName[] = "utf-8\"></head>";
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr size_t kMaxDocument = INT32_MAX / 4;  // every size below stays in range

// The document as UTF-8 after a byte order mark, or null when the text does
// not convert (or memory is short).
char* to_utf8_document(const char* document, size_t length) {
  char16_t* wide = static_cast<char16_t*>(mem_alloc((length + 1) * sizeof(char16_t)));
  if (!wide) return nullptr;
  char* result = nullptr;
  if (ansi_to_wide(document, wide, static_cast<int>(length + 1))) {
    const size_t bom = sizeof(kByteOrderMark) - 1;
    result = static_cast<char*>(mem_alloc(bom + utf8_length(wide) + 1));
    if (result) {
      mem_copy(result, kByteOrderMark, static_cast<int>(bom));
      encode_utf8(wide, result + bom);
    }
  }
  mem_free(wide);
  return result;
}
}  // namespace

char* build_html_document(const char* text) { return build_html_document(text, !platform::is_windows95()); }

char* build_html_document(const char* text, bool utf8) {
  const bool html = looks_like_html(text);
  const char* body = text;
  while (*body == ' ') body++;
  const bool own_start = starts_with_tag(body, kDocumentStart);
  body = own_start ? body + sizeof(kDocumentStart) - 1 : text;

  size_t length = std::strlen(body) + sizeof(kDocumentStart) - 1;
  if (utf8) length += sizeof(kCharsetHead) - 1 + sizeof(kCharsetName) - 1;
  if (!own_start) length += sizeof(kDocumentEnd) - 1;
  if (length > kMaxDocument) return nullptr;
  char* document = static_cast<char*>(mem_alloc(length + 1));
  if (!document) return nullptr;
  str_copy(document, kDocumentStart);
  if (utf8) {
    str_append(document, kCharsetHead);
    str_append(document, kCharsetName);
  }
  str_append(document, body);
  if (!own_start) str_append(document, kDocumentEnd);

  if (!html) {
    // The whole document is converted, head and all, so its buffer is sized
    // for the converted document, not for the text alone.
    const size_t converted = plain_text_html_length(document);
    if (converted > kMaxDocument) {
      mem_free(document);
      return nullptr;
    }
    char* larger = static_cast<char*>(mem_realloc(document, converted + 1));
    if (!larger) {
      mem_free(document);
      return nullptr;
    }
    document = larger;
    if (plain_text_to_html(document, converted + 1)) length = converted;
  }
  if (!utf8) return document;

  char* encoded = to_utf8_document(document, length);
  if (encoded) {
    mem_free(document);
    return encoded;
  }
  spoil_document_charset(document);
  return document;
}

void spoil_document_charset(char* document) {
  // Converted plain text has the style block in front of the head, so the
  // name is found, not taken from where the head was first written.
  char* head = std::strstr(document, kCharsetHead);
  if (head) head[sizeof(kCharsetHead) - 1] = '_';
}
