/*
 * Runs a dialog template modally and routes its messages to a DialogHandler. run_modal_dialog puts
 * the handler in a global. On the first message the dialog procedure sees, it moves that pointer
 * into the window's user data. It then passes each message to the optional hook, WM_INITDIALOG to
 * on_init and button clicks to on_command. The other functions are thin wrappers that set or read
 * a dialog's controls and window by id.
 */
#include "platform/modal_dialog.h"

#include <windows.h>
#include <commctrl.h>

#include "platform/dialog_hooks.h"

namespace platform {
namespace {
HWND handle(WindowHandle window) { return static_cast<HWND>(window); }

// A dialog's handler and template name, kept in the dialog's user data from
// its first message on. The dialog being created finds it here: its first
// messages (the font) come before the set-up message that carries its
// parameter.
struct OpenDialog {
  DialogHandler* handler;
  const char* template_name;
};
OpenDialog* g_opening = nullptr;

INT_PTR CALLBACK dialog_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // This is zero until the dialog's first message stores the pointer. After that it is read from
  // the window, so messages that come after g_opening is cleared still reach the handler.
  auto* open = reinterpret_cast<OpenDialog*>(GetWindowLongPtrA(window, DWLP_USER));
  if (open == nullptr) {
    open = g_opening;
    // Messages to a window when no dialog is opening are left to the default dialog handling.
    if (open == nullptr) return FALSE;
    SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(open));
  }
  if (auto hook = dialog_hooks().message_hook) hook(window, message, open->template_name);
  if (message == WM_INITDIALOG) return open->handler->on_init(window) ? TRUE : FALSE;
  // Only button clicks reach on_command; other notifications, such as edit changes, return FALSE.
  if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) {
    return open->handler->on_command(window, LOWORD(wparam)) ? TRUE : FALSE;
  }
  return FALSE;
}
}  // namespace

intptr_t run_modal_dialog(const char* template_name, WindowHandle owner, DialogHandler& handler) {
  OpenDialog open{&handler, template_name};
  g_opening = &open;
  const INT_PTR result =
      DialogBoxParamA(GetModuleHandleA(nullptr), template_name, handle(owner), dialog_procedure, 0);
  // This is cleared only after DialogBoxParamA returns and the dialog is gone; open lives on this
  // stack frame for that whole time.
  g_opening = nullptr;
  return result;
}

void end_dialog(WindowHandle dialog, intptr_t result) { EndDialog(handle(dialog), result); }

void set_item_text(WindowHandle dialog, int id, const char* text) {
  SetDlgItemTextA(handle(dialog), id, text);
}

void item_text(WindowHandle dialog, int id, char* out, int size) {
  if (size <= 0) return;
  out[0] = 0;
  GetDlgItemTextA(handle(dialog), id, out, size);
}

void enable_item(WindowHandle dialog, int id, bool enable) {
  EnableWindow(GetDlgItem(handle(dialog), id), enable ? TRUE : FALSE);
}

void focus_window(WindowHandle window) { SetFocus(handle(window)); }

void send_command(WindowHandle dialog, int id) { SendMessageA(handle(dialog), WM_COMMAND, id, 0); }

void post_command(WindowHandle dialog, int id) { PostMessageA(handle(dialog), WM_COMMAND, id, 0); }

void add_combo_choice(WindowHandle dialog, int id, const char* text) {
  SendDlgItemMessageA(handle(dialog), id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

void set_progress_position(WindowHandle dialog, int id, uint32_t percent) {
  SendDlgItemMessageA(handle(dialog), id, PBM_SETPOS, percent, 0);
}

void set_window_icon(WindowHandle window, void* icon) {
  if (icon != nullptr) SendMessageA(handle(window), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
}

void set_item_bitmap(WindowHandle dialog, int id, void* bitmap) {
  if (bitmap == nullptr) return;
  SendDlgItemMessageA(handle(dialog), id, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
}

}  // namespace platform
