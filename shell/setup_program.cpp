#include "shell/setup_program.h"

#include "platform/process.h"
#include "shell/installer_face.h"
#include "shell/process_state.h"

namespace {
void hide_start_window(bool hide) { installer_face().hide_for_program(hide); }
}  // namespace

void run_setup_program(char* command_line, bool presetup) {
  const ProcessState& state = process_state();
  if (state.no_setup_programs) return;
  const SetupProgramSurroundings around{state.command_tail, state.temp_mode, hide_start_window,
                                        platform::sleep_ms};
  run_setup_program(command_line, presetup, around);
}
