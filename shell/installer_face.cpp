#include "shell/installer_face.h"

#include "runtime/bounded_copy.h"
#include "runtime/display_text.h"
#include "runtime/exit_status.h"
#include "runtime/message_ids.h"
#include "runtime/message_line.h"
#include "shell/folder_path.h"
#include "shell/installation_flow.h"
#include "shell/message_catalogue.h"
#include "shell/process_state.h"
#include "shell/temp_folder.h"

namespace {
InstallerFace* g_installer_face = nullptr;

// The message's text with its argument, escaped for display; false when
// the id has no text (then nothing is shown). The argument is a name, mostly,
// kept with "\" between its folders: it is shown with the system's own
// separator, as it is created.
bool message_line(int message_id, const char* arg, char* line) {
  const char* text = message_text(message_id);
  if (text[0] == 0) return false;
  char shown[kDisplayNameSize];
  if (arg != nullptr) {
    copy_bounded(shown, arg, sizeof(shown));
    use_native_separators(shown);
    arg = shown;
  }
  format_display_line(text, arg, line);
  return true;
}
}  // namespace

void InstallerFace::report_error(int message_id, const char* arg) {
  if (current_run_state() != 0) return;
  show_error_line(message_id, arg);
}

void InstallerFace::show_error_line(int message_id, const char* arg) {
  char line[kMessageLineSize];
  if (!message_line(message_id, arg, line)) return;
  ProcessState& state = process_state();
  state.log_shown = true;
  append_line(line, true);
  state.error_count++;
  if (message_id == kMsgEncryptedCrcFailed || message_id == kMsgWrongPassword)
    state.encrypted_error_count++;
  else if (message_id != kMsgNothingExtracted)
    state.other_error_count++;
}

void InstallerFace::show_message(int message_id, const char* arg) {
  char line[kMessageLineSize];
  if (!message_line(message_id, arg, line)) return;
  process_state().log_shown = true;
  append_line(line, false);
}

bool InstallerFace::report_file_progress(const char* name, bool skipping) {
  // A cancel between files ends the run as the data path's check does.
  if (current_run_state() != 0) fatal_exit(kExitUserBreak);
  show_message(skipping ? kMsgSkipping : kMsgExtracting, name);
  pump_one_message();
  // A Cancel pressed meanwhile ends it too: stopping only this file would
  // leave the exit code of a run that merely extracted nothing.
  if (current_run_state() != 0) fatal_exit(kExitUserBreak);
  return true;
}

int InstallerFace::run_state() { return current_run_state(); }

void InstallerFace::wait_after_fatal_error() {
  ProcessState& state = process_state();
  state.finished = true;
  state.extracting = false;
  state.fatal_stop = true;
  wait_for_close();
  if (state.temp_mode) remove_temp_folder();
}

void InstallerFace::set_destination(const char* path) {
  copy_bounded(destination_, path, sizeof(destination_));
}

bool InstallerFace::show_license(const char*, const char*) { return false; }

bool InstallerFace::ask_yes_no(const char*, const char*) { return false; }

void InstallerFace::run() {
  // Nobody presses Install: the installation starts once set up.
  begin_installation(*this);
  if (process_state().run_state == 0) press_install(*this);
}

InstallerFace& installer_face() { return *g_installer_face; }

void install_installer_face(InstallerFace* face) {
  g_installer_face = face;
  set_user_face(face);
}
