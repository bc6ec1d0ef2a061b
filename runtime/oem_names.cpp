#include "runtime/oem_names.h"

#include <cstring>

#include "runtime/name_parts.h"
#include "platform/text.h"

namespace {
// The platform converts from a separate source, since a form that grows must
// not overwrite characters it has yet to read.
bool convert_in_place(char* name, size_t size, void (*convert)(const char*, char*, int)) {
  if (size == 0) return false;
  size_t length = std::strlen(name);
  if (length >= static_cast<size_t>(kNameBufferSize)) return false;
  char source[kNameBufferSize];
  std::memcpy(source, name, length + 1);
  int limit = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
  convert(source, name, limit);
  return true;
}
}  // namespace

bool oem_to_ansi_in_place(char* name, size_t size) {
  return convert_in_place(name, size, platform::oem_to_ansi);
}

bool ansi_to_oem_in_place(char* name, size_t size) {
  return convert_in_place(name, size, platform::ansi_to_oem);
}

const char* oem_to_ansi_for_display(const char* oem_name) {
  // Room for a name of the longest length in its longest ANSI form (three
  // UTF-8 bytes for one OEM byte on Linux).
  static char shown[3 * kNameBufferSize];
  platform::oem_to_ansi(oem_name, shown, sizeof(shown));
  return shown;
}
