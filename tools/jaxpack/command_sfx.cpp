// "sfx": joins a module, an optional message catalogue and an archive into
// an installer.
#include <cstdio>
#include <string>
#include <vector>

#include "archive/block_format.h"
#include "tools/jaxpack/commands.h"
#include "tools/jaxpack/exit_codes.h"
#include "tools/jaxpack/file_streams.h"
#include "tools/jaxpack/installer_layout.h"

namespace jaxpack {

int run_sfx(const CommandLine& command) {
  const std::string& archive_path = command.operands[0];
  const std::string& output_path = command.operands[1];
  std::vector<uint8_t> module, catalogue, archive;
  auto unreadable = [](const std::string& what, const std::string& path) {
    std::fprintf(stderr, "jaxpack: cannot read %s %s\n", what.c_str(), path.c_str());
    return kExitMinor;
  };
  if (!read_whole_file(command.module_file, module)) return unreadable("module", command.module_file);
  if (!command.catalogue_file.empty() && !read_whole_file(command.catalogue_file, catalogue)) {
    return unreadable("catalogue", command.catalogue_file);
  }
  if (!read_whole_file(archive_path, archive)) return unreadable("archive", archive_path);
  // An installer given as the archive would put its module in the middle.
  if (archive.size() < kSignatureSize || !std::equal(kArchiveSignature, kArchiveSignature + kSignatureSize, archive.begin())) {
    std::fprintf(stderr, "jaxpack: %s does not start with an archive signature\n", archive_path.c_str());
    return kExitMinor;
  }
  const std::string problem = check_installer_parts(module, catalogue);
  if (!problem.empty()) {
    std::fprintf(stderr, "jaxpack: %s\n", problem.c_str());
    return kExitMinor;
  }

  FileSink sink(output_path);
  bool ok = sink.is_open() && sink.write(module.data(), module.size()) &&
            sink.write(catalogue.data(), catalogue.size()) && sink.write(archive.data(), archive.size());
  ok = sink.close() && ok;
  if (!ok) {
    std::remove(output_path.c_str());
    std::fprintf(stderr, "jaxpack: cannot write %s\n", output_path.c_str());
    return kExitFatal;
  }
  if (!make_executable(output_path)) {
    std::fprintf(stderr, "jaxpack: cannot make %s executable\n", output_path.c_str());
    return kExitMinor;
  }
  return kExitOk;
}

}  // namespace jaxpack
