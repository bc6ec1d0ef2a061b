#include "platform/resources.h"

#include <cstring>

#include "resources/built_in_texts.h"

namespace platform {
int load_string(int id, char* out, int size) {
  if (size <= 0) return 0;
  out[0] = 0;
  for (const BuiltInString& e : kBuiltInStrings) {
    if (e.id != id) continue;
    int n = static_cast<int>(std::strlen(e.text));
    if (n > size - 1) n = size - 1;
    std::memcpy(out, e.text, n);
    out[n] = 0;
    return n;
  }
  return 0;
}

bool has_dialog_resource(const char*) { return false; }
}  // namespace platform
