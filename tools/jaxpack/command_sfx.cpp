// "sfx": joins a module, an optional message catalogue and an archive into
// an installer.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "archive/block_format.h"
#include "archive/volume_name.h"
#include "runtime/byte_order.h"
#include "tools/jaxpack/commands.h"
#include "tools/jaxpack/exit_codes.h"
#include "tools/jaxpack/file_streams.h"
#include "tools/jaxpack/installer_layout.h"
#include "tools/jaxpack/module_location.h"
#include "tools/jaxpack/pending_file.h"

namespace jaxpack {

namespace {
std::string next_name_part(const std::string& path, bool old_naming) {
  char name[kNameBufferSize] = {};
  std::strncpy(name, path.c_str(), sizeof(name) - 8);
  next_volume_name(name, old_naming);
  return name_part(name);
}

// The first volume of a set becomes an installer only under a name from
// which the module finds the second volume: the one the archive's own name
// leads to. Empty when the installer's name does, else what is wrong.
std::string check_volume_names(const std::vector<uint8_t>& archive, const std::string& archive_path,
                               const std::string& output_path) {
  const size_t flags_at = kSignatureSize + 3;
  if (archive.size() < flags_at + 2) return {};
  const uint16_t flags = load_le16(&archive[flags_at]);
  if ((flags & kMainVolume) == 0) return {};
  if ((flags & kMainFirstVolume) == 0) return archive_path + " is not the first volume of its set";
  const bool old_naming = (flags & kMainNewNumbering) == 0;
  const std::string wanted = next_name_part(archive_path, old_naming);
  if (next_name_part(output_path, old_naming) == wanted) return {};
  return "the installer would look for its second volume under another name than " + wanted +
         (old_naming ? " (name it like the archive, with .exe or .sfx)"
                     : " (name it like the archive, e.g. name.part1.exe)");
}
}  // namespace

int run_sfx(const CommandLine& command) {
  const std::string& archive_path = command.operands[0];
  const std::string& output_path = command.operands[1];
  std::vector<uint8_t> module, catalogue, archive;
  std::string reason;
  auto unreadable = [&reason](const char* what) {
    std::fprintf(stderr, "jaxpack: cannot read the %s %s\n", what, reason.c_str());
    return kExitMinor;
  };
  const std::string module_file = module_path(command, output_path, reason);
  if (module_file.empty()) {
    std::fprintf(stderr, "jaxpack: %s\n", reason.c_str());
    return kExitMinor;
  }
  if (!read_whole_file(module_file, module, &reason)) return unreadable("module");
  if (!command.catalogue_file.empty() && !read_whole_file(command.catalogue_file, catalogue, &reason)) {
    return unreadable("catalogue");
  }
  if (!read_whole_file(archive_path, archive, &reason)) return unreadable("archive");
  // An installer given as the archive would put its module in the middle.
  if (archive.size() < kSignatureSize ||
      !std::equal(kArchiveSignature, kArchiveSignature + kSignatureSize, archive.begin())) {
    std::fprintf(stderr, "jaxpack: %s does not start with an archive signature\n", archive_path.c_str());
    return kExitMinor;
  }
  const std::string misnamed = check_volume_names(archive, archive_path, output_path);
  if (!misnamed.empty()) {
    std::fprintf(stderr, "jaxpack: %s\n", misnamed.c_str());
    return kExitMinor;
  }
  const std::string problem = check_installer_parts(module, catalogue);
  if (!problem.empty()) {
    std::fprintf(stderr, "jaxpack: %s\n", problem.c_str());
    return kExitMinor;
  }

  // An installer of that name stays as it was until the new one is whole.
  PendingFile output(output_path);
  std::string error;
  const bool ok = output.create(error) && output.sink().write(module.data(), module.size()) &&
                  output.sink().write(catalogue.data(), catalogue.size()) &&
                  output.sink().write(archive.data(), archive.size()) && output.close(error) &&
                  output.commit(error);
  if (!ok) {
    if (error.empty()) error = "cannot write " + system_error_text(output_path, errno);
    std::fprintf(stderr, "jaxpack: %s\n", error.c_str());
    return kExitFatal;
  }
  if (!make_executable(output_path)) {
    std::fprintf(stderr, "jaxpack: cannot make %s executable\n", output_path.c_str());
    return kExitMinor;
  }
  return kExitOk;
}

}  // namespace jaxpack
