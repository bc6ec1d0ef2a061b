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

// An empty string when module and catalogue can stand in front of an archive,
// else what is wrong.
std::string check_installer_parts(const std::vector<uint8_t>& module, const std::vector<uint8_t>& catalogue);

// Lets the owner, group and others run the file (as far as the umask
// allows). False when that fails.
bool make_executable(const std::string& path);

}  // namespace jaxpack
