#include "platform/resources.h"

#include <cstring>

#include "resources/built_in_texts.h"

namespace platform {
namespace {
// Copies the text of id in table to out; -1 when the table has none.
int copy_from(const BuiltInString* table, size_t count, int id, char* out, int size) {
  for (size_t i = 0; i < count; i++) {
    if (table[i].id != id) continue;
    int n = static_cast<int>(std::strlen(table[i].text));
    if (n > size - 1) n = size - 1;
    std::memcpy(out, table[i].text, n);
    out[n] = 0;
    return n;
  }
  return -1;
}
}  // namespace

int load_string(int id, char* out, int size) {
  if (size <= 0) return 0;
  out[0] = 0;
  // The system's own wording first, then the common text.
  int n = copy_from(kPosixStrings, sizeof(kPosixStrings) / sizeof(kPosixStrings[0]), id, out, size);
  if (n < 0)
    n = copy_from(kBuiltInStrings, sizeof(kBuiltInStrings) / sizeof(kBuiltInStrings[0]), id, out, size);
  return n < 0 ? 0 : n;
}

bool has_dialog_resource(const char*) { return false; }
}  // namespace platform
