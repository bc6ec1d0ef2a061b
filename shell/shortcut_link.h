#pragma once
#include "shell/script_commands.h"
// STUB
inline bool create_shortcut(const char*, const char*, const char*, const char*, const char*) { return false; }
inline void special_folder_path(ShortcutFolder, char* out) { out[0] = 0; }
inline void notify_folder_changed(const char*) {}
