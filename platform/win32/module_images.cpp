/*
 * Loads icons and bitmaps by resource id from the program's own module and releases them; the
 * release calls do nothing when given null.
 */
#include "platform/module_images.h"

#include <windows.h>

namespace platform {
void* load_module_icon(int id) { return LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id)); }

void* load_module_bitmap(int id) { return LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id)); }

void release_module_icon(void* icon) {
  if (icon != nullptr) DestroyIcon(static_cast<HICON>(icon));
}

void release_module_bitmap(void* bitmap) {
  if (bitmap != nullptr) DeleteObject(static_cast<HGDIOBJ>(bitmap));
}
}  // namespace platform
