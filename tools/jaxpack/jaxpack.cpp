// jaxpack: builds Jax archives and installers, lists and tests them.
#include <cstdio>

#include "tools/jaxpack/command_line.h"
#include "tools/jaxpack/commands.h"
#include "tools/jaxpack/exit_codes.h"

int main(int argc, char** argv) {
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
  if (command.command == "a") return run_add(command);
  if (command.command == "l") return run_list(command);
  if (command.command == "t") return run_test(command);
  return run_sfx(command);
}
