#include "shell/module_main.h"

#include "extract/short_name_release.h"
#include "platform/process.h"
#include "runtime/dbcs_table.h"
#include "runtime/open_file_table.h"
#include "shell/command_line.h"
#include "shell/headless_face.h"
#include "shell/installation_flow.h"
#include "shell/message_catalogue.h"
#ifndef _WIN32
#include "shell/module_options.h"
#endif
#include "shell/process_state.h"
#ifdef _WIN32
#include "platform/dialog_hooks.h"
#include "platform/ui_libraries.h"
#include "shell/dialog_translation.h"
#include "shell/window_face.h"
#endif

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

#ifdef _WIN32
  platform::load_ui_libraries();
  platform::dialog_hooks().message_hook = dialog_message_hook;
  platform::dialog_hooks().message_text = message_text;
#endif
  load_catalogue(message_catalogue(), state.module_file_name);
#ifndef _WIN32
  // The Linux module's options, then the terminal or the headless run.
  run_with_module_options();
#endif

  // The faces live on this frame: the run ends inside
  // end_installation_process, which never returns. (As statics their
  // constant parts would put them into the module's file.)
  HeadlessFace headless_face;
  InstallerFace* face = &headless_face;
#ifdef _WIN32
  // A silent switch on the command line means that nobody watches: no
  // window at all, the exit code tells how it went.
  WindowFace window_face;
  if (!state.silent_from_command_line) face = &window_face;
#endif
  install_installer_face(face);
  face->run();
#ifdef _WIN32
  platform::free_ui_libraries();
#endif
  end_installation_process();
}
