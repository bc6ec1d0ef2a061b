/*
 * Connects the script's Setup and Presetup commands to the running process. It reads the shared
 * ProcessState, builds a SetupProgramSurroundings from it and hands the command to the
 * three-argument run_setup_program. Off Windows it also supplies the exit-code reporter, and with
 * a reporter set each setup program is waited for.
 */
#include "shell/setup_program.h"

#include "platform/process.h"
#include "shell/installer_face.h"
#include "shell/process_state.h"
#ifndef _WIN32
#include "platform/text.h"
#include "runtime/display_text.h"
#include "runtime/exit_status.h"
#include "runtime/message_ids.h"
#include "shell/installation_result.h"
#include "shell/message_catalogue.h"
#endif

namespace {
void hide_start_window(bool hide) { installer_face().hide_for_program(hide); }

#ifndef _WIN32
// A setup program that failed: an error line naming it and its code, and a
// minor error for the installer's exit code.
void report_exit_code(const char* file, int exit_code) {
  char shown[kDisplayNameSize];
  escape_for_display(file, shown, sizeof(shown));
  char code[16];
  platform::format(code, "%d", exit_code);
  char line[kDisplayNameSize + 300];
  // The catalogue's failure text gets the escaped name as its first argument and the exit code as
  // its second.
  fill_message_text(message_text(kMsgSetupProgramFailed), shown, code, line, sizeof(line));
  installer_face().append_line(line, true);
  process_state().error_count++;
  // Each failing program adds one to the error count, and the exit code becomes kExitWarning
  // instead of ending the run here.
  set_code(kExitWarning);
}
#endif
}  // namespace

void run_setup_program(char* command_line, bool presetup) {
  const ProcessState& state = process_state();
  // A process-wide switch turns every Setup and Presetup command into nothing, before the command
  // line is looked at.
  if (state.no_setup_programs) return;
#ifdef _WIN32
  const SetupProgramSurroundings around{state.command_tail, state.temp_mode, hide_start_window,
                                        platform::sleep_ms};
#else
  const SetupProgramSurroundings around{state.command_tail, state.temp_mode, hide_start_window,
                                        platform::sleep_ms, report_exit_code};
#endif
  run_setup_program(command_line, presetup, around);
}
