// "catalogue template": prints a message catalogue ready to be translated.
#include <cstdio>
#include <string>

#include "tools/jaxpack/catalogue_template.h"
#include "tools/jaxpack/commands.h"
#include "tools/jaxpack/exit_codes.h"

namespace jaxpack {

int run_catalogue(const CommandLine&) {
  const std::string text = catalogue_template();
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::fputs("jaxpack: cannot write the catalogue template\n", stderr);
    return kExitFatal;
  }
  return kExitOk;
}

}  // namespace jaxpack
