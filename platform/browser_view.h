#pragma once
#include "platform/dialog_windows.h"

// The system's web browser control shown over a dialog control. Windows only;
// the POSIX build has no implementation of these functions.
namespace platform {

// OLE for the calling thread, for the browser control; each successful
// initialize_ole is balanced by one uninitialize_ole.
bool initialize_ole();
void uninitialize_ole();

struct BrowserView;

// A child window of the control's parent, placed over the control one pixel
// narrower on each side, with the browser control embedded in it in-place
// active and showing document (a terminated HTML text). Null when the browser
// cannot be embedded or the document is not loaded within 10 seconds; nothing
// is left behind then.
BrowserView* open_browser_view(WindowHandle control, const char* document);
// Tears the browser down and destroys the window; null is ignored.
void close_browser_view(BrowserView* view);

}  // namespace platform
