#pragma once
#include <cstdint>

// The small window operations that translating and scaling a dialog needs.
// Only the Windows build has windows; the POSIX build has no implementation
// of these functions, and nothing there calls them.
namespace platform {

using WindowHandle = void*;

// A rectangle in pixels: right and bottom lie just outside it.
struct WindowRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
};

// A position (in the parent's client area) and a size.
struct WindowPlacement {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The window's rectangle on the screen, frame included.
WindowRect window_rect(WindowHandle window);
// The window's client area (left and top 0).
WindowRect client_rect(WindowHandle window);
// New size; position and z-order kept.
void resize_window(WindowHandle window, int32_t width, int32_t height);
// New position and size; z-order kept.
void place_window(WindowHandle window, const WindowPlacement& placement);
// The window's text into out (size bytes, terminated); its length.
int window_text(WindowHandle window, char* out, int size);
void set_window_text(WindowHandle window, const char* text);
// Calls visit for each child window of parent in z-order, from the first,
// at most 512 of them, stopping when the next child is the first again.
void for_each_child_window(WindowHandle parent, void (*visit)(WindowHandle child, void* context),
                           void* context);
// Lays the window out right to left (its extended style).
void set_right_to_left_layout(WindowHandle window);
// The control id of a dialog, or null.
WindowHandle dialog_item(WindowHandle dialog, int id);
// Shows or hides the window.
void show_window(WindowHandle window, bool visible);
// The height of the system's dialog frame.
int32_t dialog_frame_height();
// The window messages a dialog procedure passes to the message hook.
inline constexpr unsigned kMessageSetFont = 0x0030;     // WM_SETFONT
inline constexpr unsigned kMessageInitDialog = 0x0110;  // WM_INITDIALOG

}  // namespace platform
