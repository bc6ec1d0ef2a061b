/*
 * Formats printf-style text into a caller buffer, which must hold 1025 bytes.
 */
#include <cstdio>

#include "platform/text.h"

namespace platform {
int format_v(char* out, const char* format, va_list args) {
  int n = std::vsnprintf(out, 1025, format, args);
  if (n < 0) {
    out[0] = 0;
    return 0;
  }
  // A 2000-character result is cut to 1024 characters, and 1024 is returned.
  return n > 1024 ? 1024 : n;
}

int format(char* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = format_v(out, format, args);
  va_end(args);
  return n;
}
}  // namespace platform
