#pragma once
#include "platform/dialog_windows.h"

namespace platform {
// Completes file-system names while the user types into the edit field
// window (or into the edit field of a combo box), where the system offers
// it (Windows 2000 and later, with its shell library loaded). Windows only.
void enable_path_autocomplete(WindowHandle window);
}  // namespace platform
