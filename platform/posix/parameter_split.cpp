#include "platform/posix/parameter_split.h"

namespace platform {

bool split_parameters(const char* text, char* storage, size_t size, char** args, int max_args) {
  if (max_args < 1 || size == 0) return false;
  int count = 0;
  size_t used = 0;
  const char* p = text ? text : "";
  for (;;) {
    while (*p == ' ' || *p == '\t') p++;
    if (!*p) break;
    if (count + 1 >= max_args) return false;
    args[count++] = storage + used;
    bool quoted = false;
    for (; *p && (quoted || (*p != ' ' && *p != '\t')); p++) {
      char c = *p;
      if (c == '\\' && p[1] == '"') {
        c = '"';
        p++;
      } else if (c == '"') {
        quoted = !quoted;
        continue;
      }
      if (used + 1 >= size) return false;
      storage[used++] = c;
    }
    if (used >= size) return false;
    storage[used++] = 0;
  }
  args[count] = nullptr;
  return true;
}

}  // namespace platform
