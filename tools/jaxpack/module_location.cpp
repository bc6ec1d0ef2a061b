/*
 * Locates the self-extractor module for an installer. A module file named on the command line is
 * returned as it stands. Otherwise a list of candidate folders is built: the environment variable
 * or the build-time folder, then the running program's folder and layouts relative to it. The
 * first folder holding a regular file named jaxsfx or jaxsfx.exe wins. When none does, error lists
 * every folder tried.
 */
#include "tools/jaxpack/module_location.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace jaxpack {
namespace {
namespace fs = std::filesystem;

bool ends_with_exe(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  // This lowercases ASCII only, so ".EXE" and ".Exe" also match.
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return tail == ".exe";
}

bool is_module_file(const fs::path& path) {
  struct stat info {};
  // stat follows symlinks; a missing file or a directory gives false.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The folder of the running program; empty when the system does not say.
fs::path own_folder() {
  std::vector<char> buffer(4096);
  // readlink does not append a terminator, so the returned length builds the string. A result of
  // -1 or 0 means no folder.
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  return fs::path(std::string(buffer.data(), static_cast<size_t>(length))).parent_path();
}

}  // namespace

bool uses_windows_module(const CommandLine& command, const std::string& output) {
  // For a named file, only its suffix decides; the output name does not matter.
  if (command.module == ModuleChoice::file) return ends_with_exe(command.module_file);
  return command.module == ModuleChoice::windows_module ||
         (command.module == ModuleChoice::automatic && ends_with_exe(output));
}

std::string module_path(const CommandLine& command, const std::string& output, std::string& error) {
  if (command.module == ModuleChoice::file) return command.module_file;
  const bool windows = uses_windows_module(command, output);
  const char* file = windows ? "jaxsfx.exe" : "jaxsfx";
  std::vector<fs::path> folders;
  // A non-empty variable replaces the build-time folder instead of adding to it.
  if (const char* configured = std::getenv("JAXPACK_MODULE_DIR"); configured && *configured) {
    folders.emplace_back(configured);
  } else if (*JAXPACK_MODULE_DIR) {
    folders.emplace_back(JAXPACK_MODULE_DIR);
  }
  const fs::path own = own_folder();
  if (!own.empty()) {
    folders.push_back(own);
    // Installed: <prefix>/bin/jaxpack and <prefix>/lib/jaxpack/jaxsfx.
    folders.push_back((own / "../lib/jaxpack").lexically_normal());
    // The build tree: build/<name>/tools/jaxpack/jaxpack beside
    // build/<name>/shell/jaxsfx, and the shipped Windows module in
    // build/win32/shell.
    folders.push_back((own / "../../shell").lexically_normal());
    // The win32 folder is only searched for the Windows module.
    if (windows) folders.push_back((own / "../../../win32/shell").lexically_normal());
  }
  std::string looked;
  for (const fs::path& folder : folders) {
    if (is_module_file(folder / file)) return (folder / file).string();
    // The folders are collected in search order for the error message.
    looked += (looked.empty() ? "" : ", ") + folder.string();
  }
  error = std::string("no ") + (windows ? "Windows" : "Linux") + " module (" + file + ") in " + looked +
          (windows ? "; build it with the i686 toolchain (see README), or name one with -sfx<module>"
                   : "; name one with -sfx<module>");
  return {};
}

}  // namespace jaxpack
