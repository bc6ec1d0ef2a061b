/*
 * Windows side of the dialog-window helpers: each function turns the opaque WindowHandle back into
 * an HWND and makes a single user32 call, copying RECT values into WindowRect.
 */
#include "platform/dialog_windows.h"

#include <windows.h>

namespace platform {
namespace {
constexpr int kMaxChildWindows = 512;

HWND handle(WindowHandle window) { return static_cast<HWND>(window); }

WindowRect from_rect(const RECT& r) {
  WindowRect rect;
  rect.left = r.left;
  rect.top = r.top;
  rect.right = r.right;
  rect.bottom = r.bottom;
  return rect;
}
}  // namespace

// The portable code's message ids must equal the system's, so they reach windows unchanged.
static_assert(kMessageSetFont == WM_SETFONT && kMessageInitDialog == WM_INITDIALOG);

WindowRect window_rect(WindowHandle window) {
  RECT r{};
  GetWindowRect(handle(window), &r);
  return from_rect(r);
}

WindowRect client_rect(WindowHandle window) {
  RECT r{};
  GetClientRect(handle(window), &r);
  return from_rect(r);
}

void resize_window(WindowHandle window, int32_t width, int32_t height) {
  SetWindowPos(handle(window), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}

void place_window(WindowHandle window, const WindowPlacement& placement) {
  SetWindowPos(handle(window), nullptr, placement.x, placement.y, placement.width, placement.height,
               SWP_NOZORDER);
}

int window_text(WindowHandle window, char* out, int size) {
  if (size <= 0) return 0;
  // Emptied first, so out is an empty text when GetWindowTextA fails.
  out[0] = 0;
  return GetWindowTextA(handle(window), out, size);
}

void set_window_text(WindowHandle window, const char* text) { SetWindowTextA(handle(window), text); }

void for_each_child_window(WindowHandle parent, void (*visit)(WindowHandle child, void* context),
                           void* context) {
  const HWND first = GetWindow(handle(parent), GW_CHILD);
  HWND child = first;
  // Stops after 512 children, or when the sibling chain comes back to the first child, so a
  // looping chain cannot run on forever.
  for (int count = 0; child != nullptr && count < kMaxChildWindows; count++) {
    visit(child, context);
    child = GetWindow(child, GW_HWNDNEXT);
    if (child == first) break;
  }
}

void set_right_to_left_layout(WindowHandle window) {
  const LONG_PTR style = GetWindowLongPtrA(handle(window), GWL_EXSTYLE);
  // Adds mirrored layout while keeping the other extended styles.
  SetWindowLongPtrA(handle(window), GWL_EXSTYLE, style | WS_EX_LAYOUTRTL);
}

WindowHandle dialog_item(WindowHandle dialog, int id) { return GetDlgItem(handle(dialog), id); }

void show_window(WindowHandle window, bool visible) {
  // SW_SHOWNORMAL also restores a minimized or maximized window to its normal size.
  ShowWindow(handle(window), visible ? SW_SHOWNORMAL : SW_HIDE);
}

// Thickness of a dialog frame's horizontal border, in pixels.
int32_t dialog_frame_height() { return GetSystemMetrics(SM_CYDLGFRAME); }

}  // namespace platform
