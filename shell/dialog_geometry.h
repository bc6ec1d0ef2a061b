#pragma once
#include <cstdint>

#include "platform/dialog_windows.h"
#include "shell/message_catalogue.h"

// The arithmetic of scaling a dialog by the percentages of its catalogue
// entry. Plain integer arithmetic that truncates toward zero; results past
// 32 bits (from absurd percentages) are held at the nearest 32-bit value.

// How much larger the dialog's window is than its client area, plus one
// pixel each way.
struct DialogFrame {
  int32_t width = 0;
  int32_t height = 0;
};
DialogFrame dialog_frame(const platform::WindowRect& window, const platform::WindowRect& client);

// The dialog's new window size: its client area scaled, plus the frame.
struct DialogSize {
  int32_t width = 0;
  int32_t height = 0;
};
DialogSize scaled_dialog_size(const platform::WindowRect& client, const DialogFrame& frame,
                              const DialogScale& scale);

// Where a child window goes: its offset from the dialog's window rectangle,
// less half the frame width (signed division) and less frame_height (the
// frame height without the system's dialog frame), scaled; its size plus
// one pixel each way, scaled.
platform::WindowPlacement scaled_child_placement(const platform::WindowRect& child,
                                                 const platform::WindowRect& dialog, int32_t frame_width,
                                                 int32_t frame_height, const DialogScale& scale);
