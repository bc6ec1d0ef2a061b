#include "shell/headless_run.h"

#include <cstring>

#include "archive/archive_hooks.h"
#include "archive/cancel_check.h"
#include "crypt/secure_wipe.h"
#include "extract/extract_prompts.h"
#include "platform/process.h"
#include "platform/text.h"
#include "runtime/exit_status.h"
#include "runtime/fatal_hooks.h"
#include "runtime/message_line.h"
#include "shell/install_archive.h"
#include "shell/process_state.h"

namespace {
constexpr char kPasswordVariable[] = "JAXSFX_PASSWORD";

void write_message(int message_id, const char* arg) {
  char line[kMessageLineSize];
  if (!format_message_line(message_id, arg, line)) return;
  platform::write_diagnostic(line);
  process_state().error_count++;
}

void report_error_line(int message_id, const char* arg) {
  if (process_state().run_state != 0) return;
  write_message(message_id, arg);
}

// The password of a scripted run, taken out of the environment once at
// start-up into the password holder that the end of the process wipes, so
// that no program started later inherits it. It is never written anywhere.
bool password_from_environment(char* out, size_t size) {
  const char* password = process_state().dialog_password;
  size_t n = std::strlen(password);
  if (n == 0 || n >= size) return false;
  std::memcpy(out, password, n + 1);
  return true;
}

bool ask_file_password(const char*, char* out, size_t size) { return password_from_environment(out, size); }

bool ask_archive_password(char* out, size_t size, const char*) { return password_from_environment(out, size); }

char ask_replace(char*, size_t, int64_t, uint32_t) {
  const ProcessState& state = process_state();
  if (state.overwrite_all) return 'Y';
  return 'N';
}

// Nobody is there to insert a disk or name another file: a volume that is
// not found next to the current one counts as absent, which ends the
// installation with exit code 1. (The ASKNEXTVOL dialog answers this once
// the prompts exist.)
bool ask_next_volume(char*, size_t) { return false; }

// Plain lines such as "Extracting from %s" go with the per-file lines.
void show_message(int message_id, const char* arg) {
  if (process_state().silent_mode != 0) return;
  char line[kMessageLineSize];
  if (format_message_line(message_id, arg, line)) platform::write_progress_line(line);
}

bool report_file_progress(const char* name, bool skipping) {
  // A cancel between files ends the run as the data path's check does.
  if (current_run_state() != 0) fatal_exit(kExitUserBreak);
  if (process_state().silent_mode == 0) {
    char line[kMessageLineSize];
    format_display_line(skipping ? "Skipping %s" : "Extracting %s", name, line);
    platform::write_progress_line(line);
  }
  return process_state().run_state == 0;
}
}  // namespace

void install_headless_hooks() {
#ifndef _WIN32
  ProcessState& state = process_state();
  platform::take_environment(kPasswordVariable, state.dialog_password, sizeof(state.dialog_password));
  // Bytes that are no UTF-8 would all turn into the same replacement
  // character, so that different passwords would open the same archive.
  if (!platform::is_valid_ansi(state.dialog_password)) {
    secure_wipe(state.dialog_password, sizeof(state.dialog_password));
    platform::write_diagnostic("The password in JAXSFX_PASSWORD is not valid UTF-8 and is not used");
  }
#endif
  error_ui_hooks().report_error = report_error_line;
  error_ui_hooks().show_error_line = write_message;
  extract_prompts().ask_password = ask_file_password;
  extract_prompts().ask_replace = ask_replace;
  extract_prompts().report_file_progress = report_file_progress;
  archive_hooks().ask_password = ask_archive_password;
  archive_hooks().ask_next_volume = ask_next_volume;
  archive_hooks().show_message = show_message;
  cancel_hooks().run_state = current_run_state;
}

void run_headless_installation() { install_archive(process_state().module_file_name); }
