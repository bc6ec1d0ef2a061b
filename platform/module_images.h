#pragma once

// The module's own icon and bitmap resources, by id; null when missing.
// Windows only.
namespace platform {
void* load_module_icon(int id);
void* load_module_bitmap(int id);
void release_module_icon(void* icon);
void release_module_bitmap(void* bitmap);
}  // namespace platform
