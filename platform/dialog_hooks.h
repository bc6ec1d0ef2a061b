#pragma once
#include "platform/dialog_windows.h"

// What the module's dialogs (Windows only) need from the layers above the
// platform: every dialog procedure calls message_hook first with its
// template name (translation, layout direction), and the texts the dialogs
// show by string-table id come through message_text (translated). Either
// left null: nothing happens, and the built-in text is used.
namespace platform {
struct DialogHooks {
  void (*message_hook)(WindowHandle window, unsigned message, const char* dialog_name) = nullptr;
  const char* (*message_text)(int id) = nullptr;
};
DialogHooks& dialog_hooks();
}  // namespace platform
