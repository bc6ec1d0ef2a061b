#include "tools/jaxpack/commands.h"
#include "tools/jaxpack/exit_codes.h"
namespace jaxpack {
int run_list(const CommandLine&) { return kExitFatal; }
}  // namespace jaxpack
