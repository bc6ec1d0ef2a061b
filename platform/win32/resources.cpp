/*
 * Reads strings and dialog templates from the program's own module resources.
 */
#include "platform/resources.h"

#include <windows.h>

namespace platform {
int load_string(int id, char* out, int size) {
  if (size <= 0) return 0;
  out[0] = 0;
  // Returns the length copied; out stays empty when the id has no string.
  return LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(id), out, size);
}

bool has_dialog_resource(const char* name) {
  return FindResourceA(GetModuleHandleA(nullptr), name, MAKEINTRESOURCEA(5)) != nullptr;  // RT_DIALOG
}
}  // namespace platform
