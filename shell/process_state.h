#pragma once
#include <cstdint>

// State of the installer process, alive from start-up to exit.
struct ProcessState {
  char module_file_name[1024] = {};
  char command_tail[1024] = {};
  int silent_mode = 0;
  bool silent_from_command_line = false;
  char* comment_text = nullptr;
  int32_t comment_length = 0;
  int run_state = 0;  // 0 running, 1 cancelled by the user, 2 closing
  int error_count = 0;
  char dialog_password[128] = {};
  // Answers to the replace question for the rest of the installation:
  // replace every existing file, or keep every one.
  bool overwrite_all = false;
  bool skip_all = false;
};

ProcessState& process_state();

// run_state, after taking in a cancel request that arrived as a signal.
int current_run_state();
