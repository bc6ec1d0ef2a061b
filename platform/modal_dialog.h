#pragma once
#include <cstdint>

#include "platform/dialog_windows.h"

// Modal dialogs from the module's templates, and the operations on their
// controls that the installer's windows need. Windows only (the POSIX build
// has no implementation of these functions, and nothing there calls them).
namespace platform {

// What a dialog does with its messages. The dialog procedure calls the
// dialog hook first (platform/dialog_hooks.h) with the template name.
class DialogHandler {
 public:
  // The dialog's set-up; true lets the system give the first control the
  // focus.
  virtual bool on_init(WindowHandle dialog) = 0;
  // A button or menu command (Escape and the close box come as id 2,
  // Cancel); false when not handled.
  virtual bool on_command(WindowHandle dialog, int id) = 0;

 protected:
  ~DialogHandler() = default;
};

// Runs the dialog template_name modally, owned by owner (or none); returns
// the result it ended with, -1 when it could not be created.
intptr_t run_modal_dialog(const char* template_name, WindowHandle owner, DialogHandler& handler);
void end_dialog(WindowHandle dialog, intptr_t result);

// (dialog_item and show_window: platform/dialog_windows.h.)
void set_item_text(WindowHandle dialog, int id, const char* text);
// The item's text into out (size bytes, terminated).
void item_text(WindowHandle dialog, int id, char* out, int size);
void enable_item(WindowHandle dialog, int id, bool enable);
void focus_window(WindowHandle window);
// Presses the button id: at once (sent), or once the dialog's loop runs
// again (posted).
void send_command(WindowHandle dialog, int id);
void post_command(WindowHandle dialog, int id);
// Adds a line to the list of a combo box.
void add_combo_choice(WindowHandle dialog, int id, const char* text);
// The progress bar id at percent (0 to 100).
void set_progress_position(WindowHandle dialog, int id, uint32_t percent);
// The window's big icon, and a bitmap shown by a static control; null
// leaves them as they are.
void set_window_icon(WindowHandle window, void* icon);
void set_item_bitmap(WindowHandle dialog, int id, void* bitmap);

}  // namespace platform
