/*
 * Carries out the script once per phase. run_script reads every line of the comment into one heap
 * ScriptLine, splits the argument into six fields and, for each known command that acts in the
 * phase, calls run_command. run_command dispatches to the script_commands helpers, the installer
 * dialog, the file system and ProcessState. Path, TempMode and Shortcut take several steps and
 * have their own functions. Text and License read the lines after their command as a block
 * starting at line.next.
 */
#include "shell/script_runner.h"

#include <cstring>

#include "platform/shell_links.h"
#include "platform/system_folders.h"
#include "runtime/bounded_copy.h"
#include "runtime/error_reports.h"
#include "runtime/file_operations.h"
#include "runtime/heap_memory.h"
#include "runtime/message_ids.h"
#include "runtime/name_parts.h"
#include "shell/delete_matching.h"
#include "shell/folder_path.h"
#include "shell/installer_face.h"
#include "shell/process_state.h"
#include "shell/saved_path.h"
#include "shell/script_commands.h"
#include "shell/script_reader.h"
#include "shell/setup_program.h"
#include "shell/shortcut_link.h"
#include "shell/temp_folder.h"

namespace {
// Shortcut uses all six fields; anything after the sixth field is not split out.
constexpr int kFieldCount = 6;

// The working buffers of one run: a line's word and argument and the six
// fields of the argument.
struct ScriptLine {
  char word[kScriptLineSize];
  char argument[kScriptLineSize];
  bool has_argument;
  char fields[kFieldCount][kScriptLineSize];
  // Set from read_script_line, so a block read starts on the line right after the command.
  const char* next;  // the line after this one: where a block starts
};

// A plain function that matches the pointer type split_shortcut_target expects.
bool exists(const char* name) { return file_exists(name); }

void run_path(const ScriptLine& line) {
  ProcessState& state = process_state();
  char program_files[kNameBufferSize];
  // When the folder cannot be read, an empty program_files leaves a relative argument alone.
  if (!platform::program_files_folder(program_files, sizeof(program_files))) program_files[0] = 0;
  char path[kNameBufferSize];
  resolve_script_path(line.argument, program_files, path);
  use_native_separators(path);
  // default_path is stored before load_saved_path may replace path, so it keeps the script's
  // value, which is the key a chosen folder is saved under.
  copy_bounded(state.default_path, path, sizeof(state.default_path));
  load_saved_path(path);
  InstallerFace& face = installer_face();
  face.set_destination(path);
  face.add_destination_choice(state.default_path);
  // The saved folder is offered as a second choice only when it differs from the default.
  if (std::strcmp(path, state.default_path) != 0) face.add_destination_choice(path);
}

void run_temp_mode(const ScriptLine& line, int phase) {
  ProcessState& state = process_state();
  // At init TempMode makes the run silent mode 2, unless a mode is already set.
  if (phase == kPhaseInit) {
    state.temp_mode = true;
    if (state.silent_mode == 0) state.silent_mode = 2;
    return;
  }
  char folder[kNameBufferSize];
  // The temporary folder is prepared and shown as the destination before any question is asked.
  prepare_temp_folder(folder);
  installer_face().set_destination(folder);
  // A silent switch on the command line suppresses the question.
  if (state.silent_from_command_line) return;
  char question[kScriptLineSize];
  char caption[kScriptLineSize];
  if (!temp_mode_question(line.argument, line.fields[0], line.fields[1], question, caption)) return;
  // Yes continues; No records the refusal and cancels the run through run_state 1.
  if (installer_face().ask_yes_no(question, caption)) return;
  state.temp_mode_declined = true;
  state.run_state = 1;
}

void run_shortcut(const ScriptLine& line) {
  const char* kind = line.fields[0];
  const char* target_field = line.fields[1];
  const char* subfolder = line.fields[2];
  const char* description = line.fields[3];
  const char* name_field = line.fields[4];
  const char* icon = line.fields[5];

  char target[kScriptLineSize];
  char arguments[kScriptLineSize];
  // The target is split before full_path, so any arguments do not become part of the resolved file
  // name.
  split_shortcut_target(target_field, exists, target, arguments);
  char full_target[kNameBufferSize];
  full_path(target, full_target);

  char special[kNameBufferSize];
  special_folder_path(shortcut_folder(kind), special);
  // An empty special folder path means no shortcut is created.
  if (special[0] == 0) return;
  char link_folder[kNameBufferSize];
  char link_path[kNameBufferSize];
  if (!shortcut_link_path(special, subfolder, name_field, target, platform::kShortcutExtension, link_folder,
                          link_path)) {
    return;
  }
  // A startup entry runs the package's program at the next login: --noexec
  // means that no program of the package runs, now or later.
  if (shortcut_folder(kind) == ShortcutFolder::startup && process_state().no_setup_programs) {
    installer_face().show_message(kMsgStartupEntrySkipped, link_path);
    return;
  }
  create_folder_path(link_path, true);
  create_shortcut(full_target, link_path, description[0] ? description : nullptr,
                  arguments[0] ? arguments : nullptr, icon[0] ? icon : nullptr);
  // Only the folder that received the link is notified.
  notify_folder_changed(link_folder);
}

void run_command(ScriptCommand command, int phase, ScriptLine& line) {
  ProcessState& state = process_state();
  switch (command) {
    case kScriptDelete:
      delete_matching(line.argument);
      break;
    case kScriptText:
      // "Text=..." appends the inline argument, even when it is empty; a bare "Text" appends the
      // block of lines that follow.
      if (line.has_argument) {
        append_start_text(&state.start_text, line.argument);
      } else {
        char* block = read_script_block(line.next);
        append_start_text(&state.start_text, block);
        mem_free(block);
      }
      break;
    case kScriptTitle:
      installer_face().set_caption(line.argument);
      break;
    case kScriptPath:
      run_path(line);
      break;
    case kScriptSilent:
      apply_silent_command(line.argument, state);
      break;
    case kScriptOverwrite:
      apply_overwrite_command(line.argument, state);
      break;
    case kScriptSetup:
      run_setup_program(line.argument, false);
      break;
    case kScriptTempMode:
      run_temp_mode(line, phase);
      break;
    case kScriptLicense:
      // An empty argument keeps the earlier caption, while the text is always replaced by the new
      // block.
      if (line.argument[0]) copy_bounded(state.license_caption, line.argument, sizeof(state.license_caption));
      mem_free(state.license_text);
      state.license_text = read_script_block(line.next);
      break;
    case kScriptPresetup:
      run_setup_program(line.argument, true);
      break;
    case kScriptShortcut:
      run_shortcut(line);
      break;
    case kScriptSavePath:
      state.save_path = true;
      break;
    case kScriptExtSign:
    case kScriptUnknown:
      break;
  }
}
}  // namespace

void run_script(int phase) {
  const char* script = process_state().comment_text;
  if (script == nullptr) return;
  // 36 KB of line buffers: on the heap, not on the dialog procedure's stack.
  ScriptLine* line = static_cast<ScriptLine*>(mem_alloc(sizeof(ScriptLine)));
  if (line == nullptr) fatal_out_of_memory();
  for (const char* position = script;;) {
    // A null next position means no line is left, which ends this phase's pass.
    line->next = read_script_line(position, line->word, line->argument, &line->has_argument);
    if (line->next == nullptr) break;
    const char* field = line->argument;
    // Each field starts where the previous one ended; once the argument runs out, the remaining
    // fields come back empty.
    for (char* out : line->fields) field = split_script_field(field, out);
    const ScriptCommand command = find_script_command(line->word);
    // Unknown words and commands outside this phase are read but ignored.
    if (command != kScriptUnknown && script_command_acts_in(command, phase))
      run_command(command, phase, *line);
    position = line->next;
  }
  // The buffers are freed only after the last line, so they are reused for every line of the pass.
  mem_free(line);
}
