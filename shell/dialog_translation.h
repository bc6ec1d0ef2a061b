#pragma once
#include "platform/dialog_windows.h"
#include "shell/message_catalogue.h"

// Dialogs in the catalogue's language: every dialog procedure calls
// dialog_message_hook first. Windows only (the POSIX build has no dialogs).

// Translates the dialog's caption and the texts of its controls (texts of
// kind dialog in the dialog's context) and, when the catalogue has a scale
// for the dialog, scales the dialog and every control. A dialog without a
// caption keeps it empty: the empty text's record is the dialog's scale.
void translate_dialog(const MessageCatalogue& catalogue, const char* dialog_name,
                      platform::WindowHandle window);

// Lays the window out right to left when the catalogue says so.
void apply_layout_direction(const MessageCatalogue& catalogue, platform::WindowHandle window);

// With the process's catalogue: the layout direction when the dialog gets
// its font (before its controls exist), the translation when it initialises;
// other messages pass untouched.
void dialog_message_hook(platform::WindowHandle window, unsigned message, const char* dialog_name);
