#include "shell/module_main.h"

#include "crypt/key_cache.h"
#include "crypt/secure_wipe.h"
#include "extract/short_name_release.h"
#include "runtime/open_file_table.h"
#include "platform/process.h"
#include "runtime/dbcs_table.h"
#include "runtime/exit_status.h"
#include "shell/command_line.h"
#include "shell/headless_run.h"
#include "shell/process_state.h"

void module_main() {
  ProcessState& state = process_state();
  build_dbcs_table();
  platform::catch_cancel_signals();
  // From here on a fatal error closes every open file and deletes output
  // that was only half written.
  install_file_hooks();
  // An existing file is never taken for an archived one through its 8.3 name
  // (where the system keeps no such names this finds nothing to free).
  install_short_name_release();
  parse_command_line(platform::command_line(), state.command_tail, sizeof(state.command_tail),
                     &state.silent_mode, &state.silent_from_command_line);
  platform::module_file_name(state.module_file_name, sizeof(state.module_file_name));
  platform::set_environment("sfxname", state.module_file_name);

  // Until the start dialog exists the module installs without a window:
  // its own archive into the current folder.
  install_headless_hooks();
  run_headless_installation();

  secure_wipe(state.dialog_password, sizeof(state.dialog_password));
  forget_keys();
  if (exit_status().code == kExitSuccess && current_run_state() != 0) set_code(kExitUserBreak);
  state.run_state = 2;
  platform::exit_process(exit_status().code);
}
