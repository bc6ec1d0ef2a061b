/*
 * Shows a text in an embedded browser over a dialog control, or as plain text in the control
 * itself. show_html_text initializes OLE at most once per view, closes any earlier browser, and
 * hides the control while trying the browser, showing it again for the fallback. The destructor
 * uninitializes OLE only when its initialization succeeded.
 */
#include "presentation/html_view.h"

#ifdef _WIN32
#include "platform/system_version.h"
#include "presentation/html_document.h"
#include "presentation/plain_text_version.h"
#include "runtime/heap_memory.h"

namespace {
// The browser control of Windows NT 4 and older is not embedded.
bool browser_supported() {
  const int major = platform::nt_major_version();
  // 0 means a non-NT system, which is let through.
  return major == 0 || major >= 5;
}
}  // namespace

HtmlView::~HtmlView() {
  close();
  if (ole_initialized_) platform::uninitialize_ole();
}

void HtmlView::show_html_text(platform::WindowHandle window, int control_id, const char* text) {
  if (!ole_initialized_) ole_initialized_ = platform::initialize_ole();
  // Closing before control_ is replaced shows the earlier control again.
  close();
  control_ = platform::dialog_item(window, control_id);
  if (!control_ || !text) return;
  platform::show_window(control_, false);
  if (browser_supported()) {
    char* document = build_html_document(text);
    if (document) browser_ = platform::open_browser_view(control_, document);
    mem_free(document);
  }
  if (browser_) return;
  platform::show_window(control_, true);
  show_plain_text(control_, text);
}

void HtmlView::close() {
  if (!browser_) return;
  platform::close_browser_view(browser_);
  browser_ = nullptr;
  platform::show_window(control_, true);
}

void HtmlView::show_plain_text(platform::WindowHandle control, const char* text) {
  char* plain = plain_text_version(text);
  if (!plain) return;  // short of memory: the control keeps its text
  platform::set_window_text(control, plain);
  mem_free(plain);
}
#endif
