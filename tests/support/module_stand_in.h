#pragma once
// A stand-in for a module in tests that only need bytes in front of an
// archive: filler, then the marker by which jaxpack recognises a module.
#include <string>

#include "shell/module_marker.h"

namespace jax_test {

inline std::string module_stand_in(size_t size, char filler) {
  const ModuleMarker marker = module_marker();
  std::string bytes(size, filler);
  if (size >= kModuleMarkerSize)
    bytes.replace(size - kModuleMarkerSize, kModuleMarkerSize, reinterpret_cast<const char*>(marker.bytes),
                  kModuleMarkerSize);
  return bytes;
}

}  // namespace jax_test
