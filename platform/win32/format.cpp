/*
 * Formats into the caller's buffer with wvsprintfA and returns the number of characters it wrote.
 */
#include <windows.h>

#include "platform/text.h"

namespace platform {
int format_v(char* out, const char* format, va_list args) { return wvsprintfA(out, format, args); }

int format(char* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = format_v(out, format, args);
  va_end(args);
  return n;
}
}  // namespace platform
