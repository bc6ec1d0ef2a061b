#pragma once
#include "platform/dialog_windows.h"

// A text (the instructions, the script's Text, a License) shown as a
// rendered HTML document over a dialog control. Without a browser the
// control itself shows a plain-text version. Windows only.
class HtmlView {
 public:
  HtmlView() = default;
  ~HtmlView();
  HtmlView(const HtmlView&) = delete;
  HtmlView& operator=(const HtmlView&) = delete;

  // Shows text over the control control_id of window (replacing what it
  // showed before).
  void show_html_text(platform::WindowHandle window, int control_id, const char* text);
  // Takes the view away; the control shows again.
  void close();
};
