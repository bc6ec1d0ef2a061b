/*
 * Checks and describes the parts in front of an installer's archive: the module, recognised by its
 * embedded marker, and an optional message catalogue. describe_installer_prefix splits existing
 * prefix bytes at the catalogue marker. check_installer_parts refuses parts that would show a
 * pattern to the module's front-to-back searches too early, or push the archive past
 * kLastSignaturePosition. make_executable sets a file's execute bits.
 */
#include "tools/jaxpack/installer_layout.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "archive/block_format.h"
#include "shell/module_marker.h"

namespace jaxpack {
namespace {

bool contains(const std::vector<uint8_t>& bytes, const uint8_t* pattern, size_t size) {
  return std::search(bytes.begin(), bytes.end(), pattern, pattern + size) != bytes.end();
}

// The module stops its catalogue search at the signature's first six bytes.
constexpr size_t kSignatureStopSize = 6;

}  // namespace

bool carries_module_marker(const std::vector<uint8_t>& bytes) {
  // Compared with the inverted bytes, so that this program does not carry the
  // marker itself.
  return std::search(bytes.begin(), bytes.end(), kModuleMarkerInverted,
                     kModuleMarkerInverted + kModuleMarkerSize, [](uint8_t byte, unsigned char inverted) {
                       return byte == static_cast<uint8_t>(~inverted);
                     }) != bytes.end();
}

InstallerPrefix describe_installer_prefix(const std::vector<uint8_t>& prefix) {
  InstallerPrefix described;
  static const uint8_t kElf[] = {0x7F, 'E', 'L', 'F'};
  if (prefix.size() >= 4 && std::equal(kElf, kElf + 4, prefix.begin())) {
    described.kind = InstallerPrefix::Kind::linux_module;
  } else if (prefix.size() >= 2 && prefix[0] == 'M' && prefix[1] == 'Z') {
    described.kind = InstallerPrefix::Kind::windows_module;
  }
  const auto* marker = reinterpret_cast<const uint8_t*>(kCatalogueMarker);
  const auto catalogue =
      std::search(prefix.begin(), prefix.end(), marker, marker + std::strlen(kCatalogueMarker));
  // With no catalogue marker the search returns the end, so module_size covers the whole prefix
  // and catalogue_size is 0; only the module part is searched for the module marker.
  described.module_size = static_cast<uint64_t>(catalogue - prefix.begin());
  described.catalogue_size = static_cast<uint64_t>(prefix.end() - catalogue);
  described.marked = carries_module_marker(
      std::vector<uint8_t>(prefix.begin(), prefix.begin() + static_cast<ptrdiff_t>(described.module_size)));
  return described;
}

std::string check_installer_parts(const std::vector<uint8_t>& module, const std::vector<uint8_t>& catalogue) {
  const auto* marker = reinterpret_cast<const uint8_t*>(kCatalogueMarker);
  const size_t marker_size = std::strlen(kCatalogueMarker);
  if (!carries_module_marker(module)) {
    return "the module is not an installer module: it lacks the marker that jaxsfx and jaxsfx.exe carry "
           "(-sfx<module> names one of them)";
  }
  // The first six signature bytes inside the module would stop the archive search there, so a
  // match on those alone is refused.
  if (contains(module, kArchiveSignature, kSignatureStopSize)) {
    return "the module already holds an archive signature (is it an installer?)";
  }
  // With a catalogue, a marker already in the module would be found first by the search from the
  // front.
  if (!catalogue.empty() && contains(module, marker, marker_size)) {
    return "the module already holds a message catalogue";
  }
  if (!catalogue.empty()) {
    if (catalogue.size() < marker_size || !std::equal(marker, marker + marker_size, catalogue.begin())) {
      return std::string("the catalogue does not begin with ") + kCatalogueMarker;
    }
    if (contains(catalogue, kArchiveSignature, kSignatureStopSize)) {
      return "the catalogue holds an archive signature";
    }
  }
  if (module.size() + catalogue.size() > kLastSignaturePosition) {
    return "module and catalogue are " + std::to_string(module.size() + catalogue.size()) +
           " bytes; the module finds an archive only within the first " +
           std::to_string(kLastSignaturePosition) + " bytes";
  }
  return {};
}

bool make_executable(const std::string& path) {
  // The umask can only be read by setting it, so it is set to 0 and put straight back.
  const mode_t mask = umask(0);
  umask(mask);
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  // Adds the execute bits the umask allows and keeps only permission bits of st_mode. Example:
  // mode 0644 with umask 022 becomes 0755, with umask 027 0754.
  return chmod(path.c_str(), (info.st_mode | (0111 & ~mask)) & 07777) == 0;
}

}  // namespace jaxpack
