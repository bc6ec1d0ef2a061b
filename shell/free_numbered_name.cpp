/*
 * Builds the candidates prefix + decimal n + suffix for n = 0, 1, 2, ... and returns the first one
 * the predicate accepts. The plain form passes a predicate that accepts any name for which
 * file_exists is false.
 */
#include "shell/free_numbered_name.h"

#include "runtime/bounded_copy.h"
#include "runtime/file_operations.h"

namespace {
void decimal(unsigned value, char* out) {
  char digits[12];
  int n = 0;
  do digits[n++] = static_cast<char>('0' + value % 10);
  while ((value /= 10) != 0);
  for (int i = 0; i < n; i++) out[i] = digits[n - 1 - i];
  out[n] = 0;
}
}  // namespace

bool free_numbered_name(const char* prefix, const char* suffix, char* out, size_t size) {
  return free_numbered_name(prefix, suffix, out, size, [](const char* name) { return !file_exists(name); });
}

bool free_numbered_name(const char* prefix, const char* suffix, char* out, size_t size,
                        bool (*take)(const char* name)) {
  for (unsigned n = 0; n < 0x7FFFFFFF; n++) {
    char number[12];
    decimal(n, number);
    out[0] = 0;
    // A failed append means the name does not fit in out, and larger numbers would not fit either,
    // so the search stops.
    if (!append_bounded_text(out, size, prefix) || !append_bounded_text(out, size, number) ||
        !append_bounded_text(out, size, suffix))
      break;
    if (take(out)) return true;
  }
  if (size) out[0] = 0;
  return false;
}
