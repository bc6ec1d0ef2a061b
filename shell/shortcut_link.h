#pragma once

#include "shell/script_commands.h"

// The shortcuts of the script's Shortcut command.

// Writes the link file link_path that starts target, in the target's own
// folder. description, arguments and icon_location may be null (none).
// True when the link was saved.
bool create_shortcut(const char* target, const char* link_path, const char* description,
                     const char* arguments, const char* icon_location);

// The path of the folder a shortcut goes into (kNameBufferSize bytes); empty
// when the system names none.
void special_folder_path(ShortcutFolder folder, char* out);

// Tells the desktop that the folder holding new shortcuts changed.
void notify_folder_changed(const char* folder);
