// Opens one prompt dialog of the module and prints what it answered, for the
// end-to-end scenarios that drive the dialogs from outside
// (wine_prompt_dialogs.sh). Built with the module's resources.
//   prompt_probe password <file name> <expected password>
//   prompt_probe volume <volume name>
//   prompt_probe replace <existing file> <new size> <new DOS date-time>
//   prompt_probe rename <name>
//   prompt_probe browse
// Prints "hook <dialog>" for each dialog that comes up, then
// "result <answer>" and, where there is one, " name <text>".
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dialog_hooks.h"
#include "platform/prompts.h"

namespace {
void print_dialog_name(platform::WindowHandle, unsigned message, const char* dialog_name) {
  if (message != platform::kMessageInitDialog) return;
  std::printf("hook %s\n", dialog_name);
  std::fflush(stdout);
}

int finish(bool chosen, const char* name) {
  std::printf("result %d name %s\n", chosen ? 1 : 0, name);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  OleInitialize(nullptr);
  platform::dialog_hooks().message_hook = print_dialog_name;
  const char* command = argv[1];
  const char* argument = argc > 2 ? argv[2] : "";
  char name[1024];
  lstrcpynA(name, argument, sizeof(name));
  if (std::strcmp(command, "password") == 0 && argc > 3) {
    char password[128];
    const bool typed = platform::prompt_password(nullptr, argument, password, sizeof(password));
    // The password itself is not printed, only whether it came through.
    std::printf("result %d %s\n", typed ? 1 : 0, std::strcmp(password, argv[3]) == 0 ? "match" : "differs");
    SecureZeroMemory(password, sizeof(password));
    return 0;
  }
  if (std::strcmp(command, "volume") == 0) {
    return finish(platform::prompt_next_volume(nullptr, name, sizeof(name)), name);
  }
  if (std::strcmp(command, "rename") == 0) {
    return finish(platform::prompt_rename(nullptr, name, sizeof(name)), name);
  }
  if (std::strcmp(command, "browse") == 0) {
    return finish(platform::browse_for_folder(nullptr, "Select destination folder", name, sizeof(name)),
                  name);
  }
  if (std::strcmp(command, "replace") == 0 && argc > 4) {
    const auto size = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 0));
    const auto dos_time = static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 0));
    std::printf("result %d\n", platform::prompt_replace(nullptr, argument, size, dos_time));
    return 0;
  }
  return 2;
}
