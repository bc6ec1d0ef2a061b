#pragma once

// The libraries the dialogs need beside the program: the rich-edit
// libraries, the common controls and the shell's allocator, loaded for the
// whole run. Windows only.
namespace platform {
void load_ui_libraries();
void free_ui_libraries();
}  // namespace platform
