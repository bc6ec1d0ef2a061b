#include "shell/process_state.h"

ProcessState& process_state() {
  static ProcessState state;
  return state;
}
