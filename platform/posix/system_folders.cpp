/*
 * Gives the POSIX temporary and program folders from the environment or fixed defaults; each
 * copies into the caller's buffer and returns false, emptying a nonzero buffer, when the text does
 * not fit.
 */
#include "platform/system_folders.h"

#include <stdlib.h>
#include <string.h>

namespace platform {

namespace {
bool copy_out(const char* text, char* out, size_t size) {
  size_t n = strlen(text);
  if (n >= size) {
    if (size) out[0] = 0;
    return false;
  }
  memcpy(out, text, n + 1);
  return true;
}
}  // namespace

bool temp_folder(char* out, size_t size) {
  const char* tmp = getenv("TMPDIR");
  if (!tmp || tmp[0] != '/') tmp = "/tmp";
  if (!copy_out(tmp, out, size)) return false;
  // TMPDIR counts only when it starts with '/', so out is never empty here; "/tmp" gains a slash
  // and needs six bytes.
  size_t n = strlen(out);
  if (out[n - 1] == '/') return true;
  if (n + 2 > size) {
    out[0] = 0;
    return false;
  }
  out[n] = '/';
  out[n + 1] = 0;
  return true;
}

bool program_files_folder(char* out, size_t size) {
  const char* folder = getenv("JAXSFX_PROGRAM_FILES");
  if (!folder) folder = "/opt";
  return copy_out(folder, out, size);
}

}  // namespace platform
