#include "shell/installation_flow.h"

#include <cstring>
#include <new>

#include "archive/archive_comment.h"
#include "archive/archive_reader.h"
#include "archive/archive_survey.h"
#include "crypt/crc32.h"
#include "crypt/key_cache.h"
#include "crypt/secure_wipe.h"
#include "platform/disk_space.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"
#include "runtime/bounded_copy.h"
#include "runtime/exit_status.h"
#include "runtime/heap_memory.h"
#include "runtime/message_ids.h"
#include "runtime/message_line.h"
#include "runtime/name_parts.h"
#include "shell/folder_path.h"
#include "shell/install_archive.h"
#include "shell/installer_face.h"
#include "shell/message_catalogue.h"
#include "shell/process_state.h"
#include "shell/saved_path.h"
#include "shell/script_commands.h"
#include "shell/script_runner.h"
#include "shell/size_text.h"
#include "shell/temp_folder.h"

namespace {
// The instructions shown when the archive has no script text: the texts of
// ids 150 to 155, each after a blank.
void show_default_instructions(InstallerFace& face) {
  char text[6 * 257 + 1] = {};
  size_t length = 0;
  for (int id = kMsgInstructionsFirst; id <= kMsgInstructionsLast; id++) {
    const char* part = message_text(id);
    const size_t n = std::strlen(part);
    if (length + 1 + n >= sizeof(text)) break;
    text[length++] = ' ';
    std::memcpy(text + length, part, n + 1);
    length += n;
  }
  if (process_state().silent_mode == 0) face.show_start_text(text);
}

void free_text(char** text) {
  mem_free(*text);
  *text = nullptr;
}

// What the survey before the installation found; null until it ran. It lives
// in static storage for the whole process, with nothing to run at its exit.
alignas(ArchiveSurvey) unsigned char g_survey_storage[sizeof(ArchiveSurvey)];
ArchiveSurvey* g_survey = nullptr;

// Nothing is created before the archive has been looked over: every block
// header of every volume (a missing volume is asked for now), their CRCs,
// the archive's end, and the size of what it unpacks to. A damaged or
// truncated installer, or a set without its volume, ends the run here.
void survey_installer() {
  build_crc32_table();
  char password[kArchivePasswordSize] = {};
  if (g_survey == nullptr) g_survey = new (g_survey_storage) ArchiveSurvey;
  const SurveyVerdict verdict = survey_archive(process_state().module_file_name, password, g_survey);
  secure_wipe(password, sizeof(password));
  if (verdict == SurveyVerdict::damaged) fatal_exit(kExitCrc);
  if (verdict == SurveyVerdict::volume_absent) fatal_exit(kExitWarning);
}

struct SpaceFigures {
  uint64_t needed = 0;  // what the files take, less what those they replace took
  uint64_t free = 0;
};

bool space_figures(const char* destination, SpaceFigures* figures) {
  if (g_survey == nullptr || !platform::free_disk_space(destination, &figures->free)) return false;
  const uint64_t replaced = bytes_replaced(*g_survey, destination);
  figures->needed = g_survey->unpacked_total > replaced ? g_survey->unpacked_total - replaced : 0;
  return true;
}

// Text id's two "%s" filled with the needed and free sizes.
void format_space_text(int id, const SpaceFigures& figures, char* line) {
  char needed[32];
  char free[32];
  format_size(figures.needed, needed);
  format_size(figures.free, free);
  platform::format(line, message_text(id), needed, free);
}

// False, with the refusal shown (exit code 5), when the destination's file
// system has too little room for the installation.
bool enough_room(InstallerFace& face, const char* destination) {
  SpaceFigures figures;
  if (!space_figures(destination, &figures) || figures.needed <= figures.free) return true;
  char text[kMessageLineSize];
  format_space_text(kMsgNotEnoughSpace, figures, text);
  set_code(kExitWrite);
  face.show_error_box(text, message_text(kMsgErrorCaption));
  process_state().error_count++;
  return false;
}

InstallOutcome complete(InstallerFace& face) {
  ProcessState& state = process_state();
  if (state.error_count == 0) return InstallOutcome::close_window;
  state.finished = true;
  int summary = kMsgErrorsEncountered;
  if (exit_status().code == kExitCreate) summary = kMsgFilesNotCreated;
  if (exit_status().code == kExitCrc) summary = kMsgFilesCorrupt;
  // Only encrypted files failed: the password, not the download, is to blame.
  if (state.encrypted_error_count > 0 && state.other_error_count == 0) summary = kMsgPasswordMayBeWrong;
  face.show_summary(message_text(summary), message_text(kMsgErrorCaption));
  return InstallOutcome::stay_open;
}
}  // namespace

bool begin_installation(InstallerFace& face) {
  ProcessState& state = process_state();
  char folder[kNameBufferSize];
  platform::current_folder(folder, sizeof(folder));
  face.set_destination(folder);

  state.log_shown = false;
  read_sfx_comment(state.module_file_name, &state.comment_text, &state.comment_length);
  const bool script = state.comment_length > 0;
  if (script) run_script(kPhaseInit);
  if (!state.log_shown) show_default_instructions(face);
  if (script) {
    run_script(kPhaseStartTexts);
    if (state.start_text != nullptr && state.silent_mode == 0) face.show_start_text(state.start_text);
    free_text(&state.start_text);
    if (state.silent_mode != 1) {
      run_script(kPhaseLicense);
      if (state.license_text != nullptr) {
        const bool accepted = face.show_license(state.license_caption, state.license_text);
        free_text(&state.license_text);
        if (!accepted) {
          state.run_state = 1;
          return false;
        }
      }
    }
  }
  survey_installer();
  if (script) {
    run_script(kPhaseTempFolder);
    if (state.run_state != 0) return false;
  }
  face.lock_destination(state.silent_mode == 2 || state.temp_mode, state.temp_mode);
  return state.silent_mode != 0 && state.run_state == 0;
}

InstallOutcome press_install(InstallerFace& face) {
  ProcessState& state = process_state();
  char destination[kNameBufferSize];
  copy_bounded(destination, face.destination(), sizeof(destination));
  if (state.finished) {
    if (state.fatal_stop) state.run_state = 2;
    return InstallOutcome::close_window;
  }
  if (state.fatal_stop) {
    state.run_state = 2;
    return complete(face);
  }
  if (!enough_room(face, destination)) return InstallOutcome::close_window;
  create_folder_path(destination, false);
  if (!platform::set_current_folder(destination)) {
    char text[kNameBufferSize + 300];
    platform::format(text, "\"%s\"\n%s", destination, message_text(kMsgFolderNotAccessible));
    set_code(kExitWarning);
    face.show_error_box(text, message_text(kMsgErrorCaption));
    state.error_count++;
    return InstallOutcome::close_window;
  }
  save_chosen_path(destination);
  state.extracting = true;
  face.lock_destination(true, true);
  run_script(kPhasePresetup);
  run_script(kPhaseDelete);
  install_archive(state.module_file_name);
  run_script(kPhaseShortcuts);
  state.extracting = false;
  return complete(face);
}

void format_space_line(const char* destination, char* line) {
  line[0] = 0;
  SpaceFigures figures;
  if (space_figures(destination, &figures)) format_space_text(kMsgSpaceNeeded, figures, line);
}

bool press_cancel() {
  ProcessState& state = process_state();
  if (state.extracting) state.run_state = 1;
  if (state.extracting && state.error_count != 0) return false;
  state.run_state = 2;
  return true;
}

void run_setup_phase() {
  static bool ran = false;
  ProcessState& state = process_state();
  if (ran || state.run_state != 0 || state.error_count != 0) return;
  ran = true;
  run_script(kPhaseSetup);
}

void end_installation_process() {
  ProcessState& state = process_state();
  run_setup_phase();
  if (state.temp_mode) remove_temp_folder();
  secure_wipe(state.dialog_password, sizeof(state.dialog_password));
  forget_keys();
  if (state.comment_length > 0) free_text(&state.comment_text);
  free_text(&state.start_text);
  free_text(&state.license_text);
  if (exit_status().code == kExitSuccess && current_run_state() != 0) set_code(kExitUserBreak);
  state.run_state = 2;
  platform::exit_process(exit_status().code);
}
