/*
 * Keeps the exit status and fatal hooks as file-level globals. set_code merges codes by
 * precedence, and fatal_exit runs the hooks in a fixed order before it ends the process.
 */
#include "runtime/exit_status.h"

#include "platform/process.h"
#include "runtime/fatal_hooks.h"
#include "runtime/user_face.h"

namespace {
ExitStatus g_exit_status;
FatalHooks g_fatal_hooks;
}  // namespace

ExitStatus& exit_status() { return g_exit_status; }
FatalHooks& fatal_hooks() { return g_fatal_hooks; }

void reset_exit_status() { g_exit_status = ExitStatus{}; }

void set_code(int32_t code) {
  int32_t& current = g_exit_status.code;
  switch (code) {
    case kExitWarning:
    case kExitUserBreak:
      // With current at 1, a later 255 leaves it at 1.
      if (current == kExitSuccess) current = code;
      break;
    case kExitFatal:
      if (current == kExitSuccess || current == kExitWarning) current = code;
      break;
    default:
      // Codes such as 5 or 9 replace anything recorded, even a fatal 2.
      current = code;
      break;
  }
  g_exit_status.count++;
}

void fatal_exit(int32_t code) {
  set_code(code);
  if (g_fatal_hooks.wipe_secrets) g_fatal_hooks.wipe_secrets();
  if (g_fatal_hooks.close_all_files) g_fatal_hooks.close_all_files();
  user_face().wait_after_fatal_error();
  if (g_fatal_hooks.exit_process) g_fatal_hooks.exit_process(code);
  // Reached only when no exit_process hook is set or the hook returns.
  platform::exit_process(code);
}
