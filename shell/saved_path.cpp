#include "shell/saved_path.h"

#include "platform/files.h"
#include "platform/saved_settings.h"
#include "runtime/bounded_copy.h"
#include "runtime/name_parts.h"
#include "shell/process_state.h"

void saved_path_value_name(const char* path, char* out) {
  copy_bounded(out, path, kNameBufferSize);
  for (char* p = out; *p; p++)
    if (*p == '/' || *p == ':' || *p == '\\') *p = '%';
}

namespace {
// A path that names its folder wherever the process stands: from the root
// of a drive or share, or of the file system.
bool is_full_path(const char* path) {
  if (path[0] && path[1] == ':') return is_separator(path[2]);
  return is_separator(path[0]) && (platform::kPathSeparator == '/' || is_separator(path[1]));
}
}  // namespace

void save_chosen_path(const char* path) {
  const ProcessState& state = process_state();
  if (!state.save_path || !state.default_path[0]) return;
  // A folder typed relative to where the installer was started means
  // nothing at the next run: the current folder, which the installation
  // has just made of it, is kept instead.
  char full[kNameBufferSize];
  if (!is_full_path(path)) {
    if (!platform::current_folder(full, sizeof(full))) return;
    path = full;
  }
  char name[kNameBufferSize];
  saved_path_value_name(state.default_path, name);
  platform::write_saved_setting(name, path);
}

void load_saved_path(char* path) {
  if (!process_state().save_path) return;
  char name[kNameBufferSize];
  saved_path_value_name(path, name);
  char saved[kNameBufferSize];
  if (platform::read_saved_setting(name, saved, sizeof(saved))) copy_bounded(path, saved, kNameBufferSize);
}
