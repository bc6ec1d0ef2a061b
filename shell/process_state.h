#pragma once
#include <cstdint>

// State of the installer process, alive from start-up to exit.
struct ProcessState {
  char module_file_name[1024] = {};
  char command_tail[1024] = {};
  int silent_mode = 0;
  bool silent_from_command_line = false;
  bool no_setup_programs = false;  // --noexec: no Setup or Presetup program, no startup entry
  char* comment_text = nullptr;
  int32_t comment_length = 0;
  int run_state = 0;  // 0 running, 1 cancelled by the user, 2 closing
  int error_count = 0;
  // Of error_count: encrypted files that failed (wrong or no password), and
  // every other error but "No files to extract", which only follows others.
  int encrypted_error_count = 0;
  int other_error_count = 0;
  char dialog_password[128] = {};
  // Answers to the replace question for the rest of the installation:
  // replace every existing file, or keep every one.
  bool overwrite_all = false;
  bool skip_all = false;

  // Set by the script.
  bool temp_mode = false;           // extract into a temporary folder, removed at the end
  bool temp_mode_declined = false;  // the user said No to TempMode's question
  bool save_path = false;           // remember the chosen destination
  char default_path[1024] = {};     // the script's Path, before a saved one replaced it
  char* start_text = nullptr;       // heap text of the Text commands, null until the first
  char* license_text = nullptr;     // heap text of the License block
  char license_caption[1024] = {};  // License's argument; empty: the built-in caption

  // The installation's own course.
  bool log_shown = false;   // a message line has been written
  bool extracting = false;  // install_archive is running
  bool finished = false;    // the run ended with errors; the next press closes
  bool fatal_stop = false;  // a fatal error ended the work
};

ProcessState& process_state();

// run_state, after taking in a cancel request that arrived as a signal.
int current_run_state();
