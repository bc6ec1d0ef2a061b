#include "shell/temp_folder.h"

#include "platform/files.h"
#include "platform/folder_removal.h"
#include "platform/own_folder.h"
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

// The folder prepare_temp_folder made, and its identity; empty when none.
char g_prepared[kNameBufferSize];
platform::FolderIdentity g_prepared_identity;

bool make_new_folder(const char* name) { return platform::create_own_folder(name, &g_prepared_identity); }

// Whether the folder name is still the one prepare_temp_folder made: the
// same identity, or, where the system cannot tell one, the same full path.
bool is_prepared_folder(const char* name) {
  if (g_prepared_identity.is_known()) {
    platform::FolderIdentity identity;
    return platform::folder_identity(name, &identity) && identity == g_prepared_identity;
  }
  char full[kNameBufferSize], prepared[kNameBufferSize];
  if (!platform::full_path(name, full, sizeof(full)) ||
      !platform::full_path(g_prepared, prepared, sizeof(prepared)))
    return false;
  return compare_nocase(full, prepared) == 0;
}

// The folder made for a run that did not use it (the temporary mode
// declined, another destination typed) goes when it is still empty.
void remove_unused_prepared_folder() {
  if (g_prepared[0] && is_prepared_folder(g_prepared)) platform::remove_empty_folder(g_prepared);
  g_prepared[0] = 0;
  g_prepared_identity = platform::FolderIdentity{};
}
}  // namespace

void prepare_temp_folder(char* out) {
  char prefix[kNameBufferSize];
  out[0] = 0;
  if (!system_temp_folder(prefix) || !append_bounded_text(prefix, sizeof(prefix), kTempPrefix)) return;
  // The folder is made here, at once with the choice of its name: in a
  // temporary folder that others can write to, nobody can put a folder or a
  // link of their own there in between. Only its owner can enter it.
  remove_unused_prepared_folder();
  if (free_numbered_name(prefix, "", out, kNameBufferSize, make_new_folder))
    copy_bounded(g_prepared, out, sizeof(g_prepared));
}

void remove_temp_folder() {
  // Only the folder this run made, and only once the run has gone into it:
  // the current folder is that very folder. Whatever else the user stands
  // in, whatever its name, stays.
  if (g_prepared[0] && !process_state().temp_mode_declined && is_prepared_folder(".") &&
      platform::set_current_folder(".."))
    platform::delete_tree(g_prepared, &g_prepared_identity);
  remove_unused_prepared_folder();
}
