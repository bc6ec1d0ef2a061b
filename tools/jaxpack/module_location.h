#pragma once
#include <string>

#include "tools/jaxpack/command_line.h"

namespace jaxpack {

// The module file an installer named output gets: the file the command
// names, or one of the modules built with jaxpack (jaxsfx for Linux,
// jaxsfx.exe for Windows), looked for in JAXPACK_MODULE_DIR (the variable,
// then the folder configured at build time), beside jaxpack's own program,
// in lib/jaxpack beside the folder of jaxpack's program (the installed
// layout), and in the build tree jaxpack was built in. Empty, with error saying
// where it looked, when there is none.
std::string module_path(const CommandLine& command, const std::string& output, std::string& error);

// Whether the installer named output gets the Windows module: chosen by
// name or by -os:windows, or a module file whose name ends in .exe.
bool uses_windows_module(const CommandLine& command, const std::string& output);

}  // namespace jaxpack
