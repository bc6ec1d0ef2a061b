/*
 * Tells HTML from plain text by scanning for a closing tag.
 */
#include "presentation/html_detection.h"

namespace {
constexpr int kFirstCloseOffset = 2;
constexpr int kLastCloseOffset = 19;
}  // namespace

bool looks_like_html(const char* text) {
  for (const char* p = text; *p; p++) {
    if (p[0] != '<' || p[1] != '/') continue;
    // Testing p[i] stops the reach at the terminator.
    for (int i = kFirstCloseOffset; i <= kLastCloseOffset && p[i]; i++)
      if (p[i] == '>') return true;
  }
  return false;
}
