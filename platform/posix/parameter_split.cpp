/*
 * Parses in one pass, copying each argument into storage as it is read, with args pointing at each
 * start; put holds back the last byte so each terminator fits.
 */
#include "platform/posix/parameter_split.h"

namespace platform {

bool split_parameters(const char* text, char* storage, size_t size, char** args, int max_args) {
  if (max_args < 1 || size == 0) return false;
  int count = 0;
  size_t used = 0;
  // A null text splits into no arguments, leaving args[0] null.
  const char* p = text ? text : "";
  const auto put = [&](char c) {
    if (used + 1 >= size) return false;
    storage[used++] = c;
    return true;
  };
  for (;;) {
    while (*p == ' ' || *p == '\t') p++;
    if (!*p) break;
    // Room is kept for the closing null: with max_args 3, a third argument fails.
    if (count + 1 >= max_args) return false;
    args[count++] = storage + used;
    bool quoted = false;
    while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
      // Backslashes count only before a double quote: each pair there is
      // one backslash, and an odd one left over makes the quote literal.
      size_t backslashes = 0;
      while (*p == '\\') {
        p++;
        backslashes++;
      }
      if (*p == '"') {
        for (size_t k = 0; k < backslashes / 2; k++)
          if (!put('\\')) return false;
        if (backslashes % 2 == 1) {
          if (!put('"')) return false;
        } else {
          quoted = !quoted;
        }
        p++;
        continue;
      }
      for (size_t k = 0; k < backslashes; k++)
        if (!put('\\')) return false;
      // A blank ends the argument only outside quotes; one inside quotes is copied below.
      if (!*p || (!quoted && (*p == ' ' || *p == '\t'))) break;
      if (!put(*p++)) return false;
    }
    if (used >= size) return false;
    storage[used++] = 0;
  }
  args[count] = nullptr;
  return true;
}

}  // namespace platform
