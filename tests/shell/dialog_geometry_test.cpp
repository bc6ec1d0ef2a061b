/*
 * Checks the dialog sizing arithmetic. The frame comes from the window and client rectangles, the
 * dialog size scales the client by per-axis percentages and adds the frame back, and child
 * placements are measured from the dialog, then scaled. The cases cover truncation toward zero for
 * negative values and percentages at the 32-bit limits, whose results must stay within int32.
 */
#include "shell/dialog_geometry.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

platform::WindowRect rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  platform::WindowRect r;
  r.left = left;
  r.top = top;
  r.right = right;
  r.bottom = bottom;
  return r;
}

DialogScale scale_of(int32_t horizontal, int32_t vertical) {
  DialogScale s;
  s.horizontal = horizontal;
  s.vertical = vertical;
  return s;
}

TEST(DialogGeometry, FrameIsTheWindowLessTheClientPlusOne) {
  // The window is 300 by 300 and the client 294 by 270, so the frame is 300 - 294 + 1 = 7 wide and
  // 300 - 270 + 1 = 31 high.
  const DialogFrame frame = dialog_frame(rect(100, 50, 400, 350), rect(0, 0, 294, 270));
  EXPECT_EQ(frame.width, 7);
  EXPECT_EQ(frame.height, 31);
}

TEST(DialogGeometry, DialogSizes) {
  const struct {
    DialogScale scale;
    int32_t width;
    int32_t height;
  } cases[] = {
      {scale_of(100, 100), 301, 301},
      {scale_of(120, 110), 359, 328},  // 294 * 1.2 = 352.8 and 270 * 1.1 = 297, plus the frame
      {scale_of(50, 0), 154, 31},
      {scale_of(INT32_MAX, INT32_MIN), INT32_MAX, INT32_MIN + 31},  // held within 32 bits
  };
  // This is the frame from the test above. At 100 percent the size is 294 + 7 = 301 by 270 + 31 =
  // 301, and at 50 and 0 percent it is 147 + 7 = 154 by 0 + 31 = 31; at 120 percent, 352.8 is
  // truncated to 352.
  DialogFrame frame;
  frame.width = 7;
  frame.height = 31;
  for (const auto& c : cases) {
    const DialogSize size = scaled_dialog_size(rect(0, 0, 294, 270), frame, c.scale);
    EXPECT_EQ(size.width, c.width) << c.scale.horizontal;
    EXPECT_EQ(size.height, c.height) << c.scale.vertical;
  }
}

TEST(DialogGeometry, ChildPlacements) {
  const platform::WindowRect dialog = rect(100, 50, 400, 350);
  const struct {
    const char* name;
    platform::WindowRect child;
    int32_t frame_width;
    DialogScale scale;
    platform::WindowPlacement expected;
  } cases[] = {
      {"unscaled", rect(110, 80, 210, 100), 7, scale_of(100, 100), {7, 2, 101, 21}},
      {"120*110", rect(110, 80, 210, 100), 7, scale_of(120, 110), {8, 2, 121, 23}},
      // -7 / 2 is -3 (toward zero), not -4: 13 * 1.2 = 15.6.
      {"odd negative frame width", rect(110, 80, 210, 100), -7, scale_of(120, 110), {15, 2, 121, 23}},
      // -13 * 1.2 = -15.6 becomes -15; 8 - 50 - 28 = -70, * 1.1 = -77.
      {"left of and above the dialog", rect(90, 8, 190, 28), 7, scale_of(120, 110), {-15, -77, 121, 23}},
      {"absurd percentages",
       rect(110, 80, 210, 100),
       7,
       scale_of(INT32_MAX, INT32_MIN),
       {150323855, -42949672, INT32_MAX, -450971566}},
  };
  for (const auto& c : cases) {
    // In the unscaled case, the left offset loses half the frame width, 110 - 100 - 7 / 2 = 7, and
    // the top offset loses the fixed 28, 80 - 50 - 28 = 2. Width and height each gain one, 101 and
    // 21, and the scaling then truncates, so at 120 and 110 percent they become 8, 2, 121 and 23.
    const platform::WindowPlacement p = scaled_child_placement(c.child, dialog, c.frame_width, 28, c.scale);
    EXPECT_EQ(p.x, c.expected.x) << c.name;
    EXPECT_EQ(p.y, c.expected.y) << c.name;
    EXPECT_EQ(p.width, c.expected.width) << c.name;
    EXPECT_EQ(p.height, c.expected.height) << c.name;
  }
}

}  // namespace
