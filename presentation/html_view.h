#pragma once
#include "platform/browser_view.h"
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

  // True while the browser shows the text over the control.
  bool showing_browser() const { return browser_ != nullptr; }

 private:
  // The control shows the plain-text version of text.
  static void show_plain_text(platform::WindowHandle control, const char* text);

  platform::BrowserView* browser_ = nullptr;
  platform::WindowHandle control_ = nullptr;
  bool ole_initialized_ = false;
};
