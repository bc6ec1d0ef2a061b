#include "shell/saved_path.h"

#include "platform/saved_settings.h"
#include "runtime/bounded_copy.h"
#include "runtime/name_parts.h"
#include "shell/process_state.h"

void saved_path_value_name(const char* path, char* out) {
  copy_bounded(out, path, kNameBufferSize);
  for (char* p = out; *p; p++)
    if (*p == '/' || *p == ':' || *p == '\\') *p = '%';
}

void save_chosen_path(const char* path) {
  const ProcessState& state = process_state();
  if (!state.save_path || !state.default_path[0]) return;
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
