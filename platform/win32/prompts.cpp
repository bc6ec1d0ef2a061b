// Placeholder answers until the prompt dialogs exist.
#include "platform/prompts.h"

namespace platform {
bool prompt_password(WindowHandle, const char*, char*, size_t) { return false; }
bool prompt_next_volume(WindowHandle, char*, size_t) { return false; }
int prompt_replace(WindowHandle, const char*, uint32_t, uint32_t) { return 2; }
bool prompt_rename(WindowHandle, char*, size_t) { return false; }
bool browse_for_folder(WindowHandle, const char*, char*, size_t) { return false; }
bool open_file_dialog(WindowHandle, const char*, char*, size_t, const char*) { return false; }
}  // namespace platform
