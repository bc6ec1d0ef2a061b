// Placeholder until the browser view exists: the control shows the text.
#include "presentation/html_view.h"

#ifdef _WIN32
HtmlView::~HtmlView() { close(); }

void HtmlView::show_html_text(platform::WindowHandle, int, const char*) {}

void HtmlView::close() {}
#endif
