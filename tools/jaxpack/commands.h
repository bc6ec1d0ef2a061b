#pragma once
#include "tools/jaxpack/command_line.h"

namespace jaxpack {

// Each returns the exit code of exit_codes.h.
int run_add(const CommandLine& command);
int run_list(const CommandLine& command);
int run_test(const CommandLine& command);
int run_sfx(const CommandLine& command);
int run_catalogue(const CommandLine& command);
// Returns the module's own exit code.
int run_extract(const CommandLine& command);

}  // namespace jaxpack
