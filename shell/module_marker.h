#pragma once
#include <stddef.h>

// Every module carries a short marker in its file (module_entry.cpp keeps it
// there), by which the installer builder tells one of its modules from any
// other program. The header keeps its bytes inverted: a program that only
// looks for the marker, the builder itself, never holds the marker and so
// never passes for a module.
inline constexpr unsigned char kModuleMarkerInverted[] = {
    static_cast<unsigned char>(~'K'), static_cast<unsigned char>(~'o'), static_cast<unsigned char>(~'r'),
    static_cast<unsigned char>(~'v'), static_cast<unsigned char>(~'a'), static_cast<unsigned char>(~'n'),
    static_cast<unsigned char>(~'e'), static_cast<unsigned char>(~'S'), static_cast<unsigned char>(~'F'),
    static_cast<unsigned char>(~'X'), static_cast<unsigned char>(~'m'), static_cast<unsigned char>(~'o'),
    static_cast<unsigned char>(~'d'), static_cast<unsigned char>(~'u'), static_cast<unsigned char>(~'l'),
    static_cast<unsigned char>(~'e')};
inline constexpr size_t kModuleMarkerSize = sizeof(kModuleMarkerInverted);

// The marker's own bytes, as the module carries them.
struct ModuleMarker {
  unsigned char bytes[kModuleMarkerSize];
};
constexpr ModuleMarker module_marker() {
  ModuleMarker marker{};
  for (size_t i = 0; i < kModuleMarkerSize; i++)
    marker.bytes[i] = static_cast<unsigned char>(~kModuleMarkerInverted[i]);
  return marker;
}
