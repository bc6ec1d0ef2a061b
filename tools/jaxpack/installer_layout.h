#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "archive/block_format.h"

namespace jaxpack {

// An installer is the module's bytes, an optional message catalogue, then
// the archive. The module finds the catalogue by its marker and the archive
// by its signature, both by searching from the front, so the parts must not
// hide those patterns where they do not belong.

// The marker a message catalogue begins with.
inline constexpr char kCatalogueMarker[] = "***messages**";
// The module looks for the archive's signature no further than this.
inline constexpr uint64_t kLastSignaturePosition = ::kLastSignaturePosition;

// Whether bytes hold the marker every module carries (shell/module_marker.h).
bool carries_module_marker(const std::vector<uint8_t>& bytes);

// What stands in front of an installer's archive.
struct InstallerPrefix {
  enum class Kind { linux_module, windows_module, other };
  Kind kind = Kind::other;
  bool marked = false;  // carries the module marker
  uint64_t module_size = 0;
  uint64_t catalogue_size = 0;  // 0: no message catalogue
};
// Reads the bytes before the archive: the module's kind by its executable
// format, and where a catalogue begins.
InstallerPrefix describe_installer_prefix(const std::vector<uint8_t>& prefix);

// An empty string when module and catalogue can stand in front of an archive,
// else what is wrong (a module without the marker is refused).
std::string check_installer_parts(const std::vector<uint8_t>& module, const std::vector<uint8_t>& catalogue);

// Lets the owner, group and others run the file (as far as the umask
// allows). False when that fails.
bool make_executable(const std::string& path);

}  // namespace jaxpack
