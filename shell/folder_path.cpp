#include "shell/folder_path.h"

#include "platform/files.h"
#include "runtime/bounded_copy.h"
#include "runtime/folder_creation.h"
#include "runtime/name_parts.h"

void create_folder_path(const char* path, bool parents_only) {
  // create_path ends a folder at "\" only; the file layer reads "\" as the
  // platform's own separator.
  char native[kNameBufferSize];
  copy_bounded(native, path, sizeof(native));
  for (char* p = native; *p; p++) {
    if (*p == '/') *p = '\\';
  }
  create_path(native, nullptr, parents_only);
}

void use_native_separators(char* path) {
  for (char* p = path; *p; p++) {
    if (*p == '\\') *p = platform::kPathSeparator;
  }
}
