// jaxpack: builds Jax archives and installers, lists and tests them.
#include <cstdio>
#include <exception>
#include <new>

#include "tools/jaxpack/command_line.h"
#include "tools/jaxpack/commands.h"
#include "tools/jaxpack/exit_codes.h"

namespace {

int run(int argc, char** argv) {
  using namespace jaxpack;
  CommandLine command;
  if (const int code = parse_command_line(argc, argv, command)) return code;
  if (command.show_help) {
    std::fputs(kUsageText, stdout);
    return kExitOk;
  }
  if (command.show_test_help) {
    std::fputs(kTestUsageText, stdout);
    return kExitOk;
  }
  if (command.show_version) {
    std::puts("jaxpack " JAXPACK_VERSION);
    return kExitOk;
  }
  if (command.command == "a") return run_add(command);
  if (command.command == "l") return run_list(command);
  if (command.command == "t") return run_test(command);
  if (command.command == "x") return run_extract(command);
  if (command.command == "catalogue") return run_catalogue(command);
  return run_sfx(command);
}

}  // namespace

// Whatever goes wrong inside ends in a message and an exit code, never in
// an abort; outputs are only put in place on success, so nothing is lost.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("jaxpack: not enough memory\n", stderr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "jaxpack: %s\n", error.what());
  } catch (...) {
    std::fputs("jaxpack: unexpected failure\n", stderr);
  }
  return jaxpack::kExitFatal;
}
