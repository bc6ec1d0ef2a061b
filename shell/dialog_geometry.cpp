/*
 * Scales dialog and control geometry by a pair of percentages in 64-bit arithmetic and holds every
 * result within 32 bits. dialog_frame measures the border from the window and client rectangles;
 * scaled_dialog_size and scaled_child_placement then combine that frame with the percentages to
 * size the dialog and place each child.
 */
#include "shell/dialog_geometry.h"

#include "platform/small_division.h"

namespace {
// value held within 32 bits.
int32_t held(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// value * percent / 100, truncated toward zero and held within 32 bits
// (64-bit arithmetic cannot overflow on 32-bit operands).
int32_t scaled(int64_t value, int32_t percent) {
  const int64_t product = static_cast<int64_t>(held(value)) * percent;
  // divide_by_small takes an unsigned value, so the magnitude is divided and the sign put back
  // afterwards, which truncates toward zero: -250 at 50 percent gives -12500, then 125, then -125.
  uint64_t magnitude = product < 0 ? 0 - static_cast<uint64_t>(product) : static_cast<uint64_t>(product);
  platform::divide_by_small(&magnitude, 100);
  const int64_t quotient = static_cast<int64_t>(magnitude);
  return held(product < 0 ? -quotient : quotient);
}

int32_t sum(int64_t a, int64_t b) { return held(a + b); }
}  // namespace

DialogFrame dialog_frame(const platform::WindowRect& window, const platform::WindowRect& client) {
  DialogFrame frame;
  frame.width = sum(static_cast<int64_t>(window.width()) + 1, -static_cast<int64_t>(client.width()));
  frame.height = sum(static_cast<int64_t>(window.height()) + 1, -static_cast<int64_t>(client.height()));
  return frame;
}

DialogSize scaled_dialog_size(const platform::WindowRect& client, const DialogFrame& frame,
                              const DialogScale& scale) {
  DialogSize size;
  size.width = sum(scaled(client.width(), scale.horizontal), frame.width);
  size.height = sum(scaled(client.height(), scale.vertical), frame.height);
  return size;
}

platform::WindowPlacement scaled_child_placement(const platform::WindowRect& child,
                                                 const platform::WindowRect& dialog, int32_t frame_width,
                                                 int32_t frame_height, const DialogScale& scale) {
  platform::WindowPlacement placement;
  // Child offsets count from the window's top left corner, so the left border (half the frame
  // width) and the top part of the frame are taken off before scaling.
  placement.x = scaled(static_cast<int64_t>(child.left) - dialog.left - frame_width / 2, scale.horizontal);
  placement.y = scaled(static_cast<int64_t>(child.top) - dialog.top - frame_height, scale.vertical);
  placement.width = scaled(static_cast<int64_t>(child.width()) + 1, scale.horizontal);
  placement.height = scaled(static_cast<int64_t>(child.height()) + 1, scale.vertical);
  return placement;
}
