#include "shell/temp_folder.h"

#include "platform/folder_removal.h"
#include "platform/system_folders.h"
#include "runtime/bounded_copy.h"
#include "runtime/byte_text.h"
#include "runtime/file_operations.h"
#include "runtime/name_compare.h"
#include "runtime/name_parts.h"
#include "shell/free_numbered_name.h"
#include "shell/process_state.h"

namespace {
constexpr char kTempPrefix[] = "JaxSFX";

// The system's folder for temporary files, ending with a separator.
bool system_temp_folder(char* out) {
  if (!platform::temp_folder(out, kNameBufferSize)) return false;
  if (!is_separator(*last_char(out))) return append_bounded_text(out, kNameBufferSize, "\\");
  return true;
}

// The folder the temporary folder lies in: folder without its name, in the
// form full_path gives, and without a trailing separator.
void parent_of(const char* folder, char* out) {
  char parent[kNameBufferSize];
  copy_bounded(parent, folder, sizeof(parent));
  remove_name_part(parent);
  full_path(parent, out);
}
}  // namespace

void prepare_temp_folder(char* out) {
  char prefix[kNameBufferSize];
  out[0] = 0;
  if (!system_temp_folder(prefix) || !append_bounded_text(prefix, sizeof(prefix), kTempPrefix)) return;
  free_numbered_name(prefix, "", out, kNameBufferSize);
}

void remove_temp_folder() {
  char folder[kNameBufferSize];
  if (!platform::current_folder(folder, sizeof(folder))) return;
  if (process_state().temp_mode_declined) return;
  const char* name = name_part(folder);
  if (str_length(name) < str_length(kTempPrefix) ||
      compare_nocase_n(name, kTempPrefix, static_cast<size_t>(str_length(kTempPrefix))) != 0)
    return;
  // Only a folder of the system's temporary folder: a destination the user
  // typed over, whatever its name, is never wiped.
  char temp[kNameBufferSize], temp_parent[kNameBufferSize], parent[kNameBufferSize];
  if (!system_temp_folder(temp) || !append_bounded_text(temp, sizeof(temp), kTempPrefix)) return;
  parent_of(temp, temp_parent);
  parent_of(folder, parent);
  if (compare_nocase(parent, temp_parent) != 0) return;
  if (!platform::set_current_folder("..")) return;
  platform::delete_tree(folder);
}
