/*
 * Keeps one process-wide ProcessState and turns a signalled cancel into run_state 1 while running.
 */
#include "shell/process_state.h"

#include "platform/process.h"

ProcessState& process_state() {
  static ProcessState state;
  return state;
}

int current_run_state() {
  ProcessState& state = process_state();
  if (state.run_state == 0 && platform::cancel_requested()) state.run_state = 1;
  return state.run_state;
}
