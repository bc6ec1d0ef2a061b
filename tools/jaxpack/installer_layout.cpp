#include "tools/jaxpack/installer_layout.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "archive/block_format.h"

namespace jaxpack {
namespace {

bool contains(const std::vector<uint8_t>& bytes, const uint8_t* pattern, size_t size) {
  return std::search(bytes.begin(), bytes.end(), pattern, pattern + size) != bytes.end();
}

// The module stops its catalogue search at the signature's first six bytes.
constexpr size_t kSignatureStopSize = 6;

}  // namespace

std::string check_installer_parts(const std::vector<uint8_t>& module, const std::vector<uint8_t>& catalogue) {
  const auto* marker = reinterpret_cast<const uint8_t*>(kCatalogueMarker);
  const size_t marker_size = std::strlen(kCatalogueMarker);
  if (contains(module, kArchiveSignature, kSignatureStopSize)) {
    return "the module already holds an archive signature (is it an installer?)";
  }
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
  const mode_t mask = umask(0);
  umask(mask);
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  return chmod(path.c_str(), (info.st_mode | (0111 & ~mask)) & 07777) == 0;
}

}  // namespace jaxpack
