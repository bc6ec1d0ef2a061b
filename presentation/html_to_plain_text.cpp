#include "presentation/html_to_plain_text.h"

#include <cstring>

#include "presentation/html_detection.h"
#include "presentation/tag_match.h"
#include "runtime/byte_text.h"
#include "runtime/heap_memory.h"

namespace {
constexpr int kEntityReach = 20;
constexpr char kStyleStart[] = "<style>";
constexpr char kStyleEnd[] = "</style>";

// The ";" that ends an entity starting at amp, or null.
const char* entity_end(const char* amp) {
  for (int i = 1; i <= kEntityReach && amp[i]; i++)
    if (amp[i] == ';') return amp + i;
  return nullptr;
}

// Just past the end of the style block opened at p, or the text's end.
const char* skip_style(const char* p) {
  for (p += sizeof(kStyleStart) - 1; *p; p++)
    if (starts_with_tag(p, kStyleEnd)) return p + sizeof(kStyleEnd) - 1;
  return p;
}

// Just past the tag opened at p, or the text's end.
const char* skip_tag(const char* p) {
  const char* close = str_find(p, '>');
  return close ? close + 1 : p + std::strlen(p);
}
}  // namespace

char* html_to_plain_text(const char* text) {
  // Nothing grows: "</p>" gives four characters for four, everything else
  // one or none for one.
  char* out = static_cast<char*>(mem_alloc(std::strlen(text) + 1));
  if (!out) return nullptr;
  const bool html = looks_like_html(text);
  size_t n = 0;
  auto ends_with_blank = [&] { return n > 0 && out[n - 1] == ' '; };
  auto put = [&](const char* piece) {
    for (; *piece; piece++) out[n++] = *piece;
  };
  for (const char* p = text; *p;) {
    if (*p == '<') {
      if (starts_with_tag(p, "</p>"))
        put("\r\n\r\n");
      else if (starts_with_tag(p, "<br>"))
        put("\r\n");
      p = starts_with_tag(p, kStyleStart) ? skip_style(p) : skip_tag(p);
      continue;
    }
    if (html && (*p == '\r' || *p == '\n')) {
      if (n > 0 && !ends_with_blank()) out[n++] = ' ';
      p++;
      continue;
    }
    const char* entity = html && *p == '&' ? entity_end(p) : nullptr;
    if (entity) {
      p = entity + 1;
      continue;
    }
    if (!(*p == ' ' && ends_with_blank())) out[n++] = *p;
    p++;
  }
  out[n] = 0;
  return out;
}
