#pragma once
#include <cstdint>

// What a fatal exit and the error reports need from the layers above the
// runtime. The file layer installs close_all_files, the shell installs the
// user-interface calls; tests and fuzzers replace exit_process so that a fatal
// path can be observed without the process ending. Any hook left null is
// skipped (exit_process falls back to the platform's).
struct FatalHooks {
  bool (*close_all_files)() = nullptr;
  // The start dialog's end state after a fatal error; removes the temporary
  // folder when one was used.
  void (*wait_after_fatal_error)() = nullptr;
  // Must not return; fatal_exit falls back to the platform exit if it does.
  void (*exit_process)(int32_t code) = nullptr;
  // Wipes the passwords and keys the crypt layer holds (it installs this);
  // runs first, so that no secret outlives a fatal end.
  void (*wipe_secrets)() = nullptr;
};

// What the error reports show. report_error formats message id with one
// optional text argument; show_error_line does the same without the
// running-state test; ask_write_retry returns true for Retry.
struct ErrorUiHooks {
  void (*report_error)(int message_id, const char* arg) = nullptr;
  void (*show_error_line)(int message_id, const char* arg) = nullptr;
  bool (*ask_write_retry)(const char* file_name) = nullptr;
};

FatalHooks& fatal_hooks();
ErrorUiHooks& error_ui_hooks();
