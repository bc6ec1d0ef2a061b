#include "shell/temp_folder.h"

#include "platform/files.h"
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

// The folder prepare_temp_folder made; empty when none.
char g_prepared[kNameBufferSize];

bool make_new_folder(const char* name) {
  return platform::create_folder(name, nullptr) == platform::FolderResult::created;
}

// The folder made for a run that did not use it (the temporary mode
// declined, another destination typed) goes when it is still empty.
void remove_unused_prepared_folder() {
  if (g_prepared[0]) platform::remove_empty_folder(g_prepared);
  g_prepared[0] = 0;
}
}  // namespace

void prepare_temp_folder(char* out) {
  char prefix[kNameBufferSize];
  out[0] = 0;
  if (!system_temp_folder(prefix) || !append_bounded_text(prefix, sizeof(prefix), kTempPrefix)) return;
  // The folder is made here, at once with the choice of its name: in a
  // temporary folder that others can write to, nobody can put a folder or a
  // link of their own there in between.
  remove_unused_prepared_folder();
  if (free_numbered_name(prefix, "", out, kNameBufferSize, make_new_folder))
    copy_bounded(g_prepared, out, sizeof(g_prepared));
}

namespace {
// The current folder, when it is a temporary folder to remove, into folder.
bool in_temp_folder(char* folder) {
  if (!platform::current_folder(folder, kNameBufferSize)) return false;
  if (process_state().temp_mode_declined) return false;
  const char* name = name_part(folder);
  if (str_length(name) < str_length(kTempPrefix) ||
      compare_nocase_n(name, kTempPrefix, static_cast<size_t>(str_length(kTempPrefix))) != 0)
    return false;
  // Only a folder of the system's temporary folder: a destination the user
  // typed over, whatever its name, is never wiped.
  char temp[kNameBufferSize], temp_parent[kNameBufferSize], parent[kNameBufferSize];
  if (!system_temp_folder(temp) || !append_bounded_text(temp, sizeof(temp), kTempPrefix)) return false;
  parent_of(temp, temp_parent);
  parent_of(folder, parent);
  return compare_nocase(parent, temp_parent) == 0;
}
}  // namespace

void remove_temp_folder() {
  char folder[kNameBufferSize];
  if (in_temp_folder(folder) && platform::set_current_folder("..")) platform::delete_tree(folder);
  remove_unused_prepared_folder();
}
