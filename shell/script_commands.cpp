/*
 * Interprets single script commands from their argument alone. find_script_command maps a word to
 * its index in the command table, and script_command_acts_in decides whether that command acts in
 * the current phase. The remaining functions turn one argument into ProcessState changes or into
 * caller buffers of kNameBufferSize or kScriptLineSize bytes. Text grows a heap string, and Path,
 * TempMode and Shortcut fill buffers for the runner. Shortcut paths are checked so that the
 * subfolder and the name stay inside the special folder.
 */
#include "shell/script_commands.h"

#include <cstring>

#include "platform/text.h"
#include "runtime/bounded_copy.h"
#include "runtime/byte_text.h"
#include "runtime/dbcs_search.h"
#include "runtime/dbcs_table.h"
#include "runtime/error_reports.h"
#include "runtime/heap_memory.h"
#include "runtime/name_compare.h"
#include "runtime/name_parts.h"
#include "shell/script_reader.h"

namespace {
// The order must match ScriptCommand, because find_script_command casts the matching index
// straight to the enum: Delete is 0, SavePath is 12.
const char* const kCommandWords[] = {"Delete",    "Text",     "Title",    "Path",    "Silent",
                                     "Overwrite", "Setup",    "TempMode", "License", "Presetup",
                                     "ExtSign",   "Shortcut", "SavePath"};

// Appends text to out (size bytes) as far as it fits; false when it was cut.
bool append_bounded(char* out, size_t size, const char* text) {
  // The text fits only when its length is below the room left after the existing text, since that
  // room must also hold the terminator.
  size_t used = static_cast<size_t>(str_length(out));
  copy_bounded(out + used, text, size - used);
  return static_cast<size_t>(str_length(text)) < size - used;
}

// The text from start up to end (not included), cut to size bytes.
void copy_prefix(char* out, const char* start, const char* end, size_t size) {
  const size_t length = static_cast<size_t>(end - start);
  // length + 1 leaves room for the terminator, so a 3-character stretch copies exactly those 3
  // characters when size allows.
  copy_bounded(out, start, length < size ? length + 1 : size);
}

// An empty path has no last character, so it gives false.
bool ends_with_separator(const char* path) { return *path && is_separator(*last_char(path)); }
}  // namespace

ScriptCommand find_script_command(const char* word) {
  // Linear search over the table; the first case-blind exact match wins, and its index becomes the
  // command.
  for (int i = 0; i < static_cast<int>(sizeof(kCommandWords) / sizeof(kCommandWords[0])); i++)
    if (compare_nocase(word, kCommandWords[i]) == 0) return static_cast<ScriptCommand>(i);
  return kScriptUnknown;
}

bool script_command_acts_in(ScriptCommand command, int phase) {
  switch (command) {
    case kScriptDelete:
      return phase == kPhaseDelete;
    case kScriptText:
    case kScriptTitle:
    case kScriptPath:
      return phase == kPhaseStartTexts;
    case kScriptSilent:
    case kScriptOverwrite:
      // Silent and Overwrite act in every phase, so they are applied again each time the script is
      // read.
      return true;
    case kScriptSetup:
      return phase == kPhaseSetup;
    case kScriptTempMode:
      // TempMode acts twice: at init it switches on temp mode, and in the temporary folder phase
      // it prepares the folder and may ask its question.
      return phase == kPhaseInit || phase == kPhaseTempFolder;
    case kScriptLicense:
      return phase == kPhaseLicense;
    case kScriptPresetup:
      return phase == kPhasePresetup;
    case kScriptShortcut:
      return phase == kPhaseShortcuts;
    case kScriptSavePath:
      return phase == kPhaseInit;
    case kScriptExtSign:
    case kScriptUnknown:
      break;
  }
  // ExtSign and unknown words fall through to false in every phase.
  return false;
}

void apply_silent_command(const char* argument, ProcessState& state) {
  // A silent mode of 1 from the command line wins over the script.
  if (state.silent_mode == 1) return;
  // Only the first character counts: "3x" gives 3, while "" or "-" gives 2.
  state.silent_mode = is_digit(argument[0]) ? argument[0] - '0' : 2;
}

void apply_overwrite_command(const char* argument, ProcessState& state) {
  switch (argument[0]) {
    case '0':
      state.overwrite_all = false;
      state.skip_all = false;
      break;
    case '1':
    // An empty argument acts like "1".
    case 0:
      state.overwrite_all = true;
      state.skip_all = false;
      break;
    case '2':
      state.overwrite_all = false;
      state.skip_all = true;
      break;
    default:
      break;
  }
}

void append_start_text(char** start_text, const char* text) {
  const int old_length = *start_text ? str_length(*start_text) : 0;
  const int length = str_length(text);
  // The 5 extra bytes hold "<br>" and the terminator. Example: 3 old characters and 2 new ones
  // need 3 + 4 + 2 + 1 = 10 bytes.
  char* joined = static_cast<char*>(mem_realloc(*start_text, static_cast<size_t>(old_length) + length + 5));
  if (!joined) fatal_out_of_memory();
  if (*start_text) {
    str_append(joined, "<br>");
  } else {
    // The first block holds no text yet, so it is made empty before the text is appended.
    joined[0] = 0;
  }
  str_append(joined, text);
  *start_text = joined;
}

void resolve_script_path(const char* argument, const char* program_files, char* out) {
  const char* path = argument[0] == '"' ? argument + 1 : argument;
  out[0] = 0;
  // Anchoring is tested after the opening quote is skipped, so "\"C:\App" counts as a drive path.
  const bool anchored = is_separator(path[0]) || (path[0] != 0 && path[1] == ':');
  // ".\" is dropped and no program_files prefix is added, which leaves the rest relative to the
  // current folder.
  if (path[0] == '.' && is_separator(path[1])) {
    path += 2;
  } else if (!anchored && !is_empty_text(program_files)) {
    copy_bounded(out, program_files, kNameBufferSize);
    // A separator is added only when it is missing. Example: "C:\Program Files" with "App" gives
    // "C:\Program Files\App".
    if (!ends_with_separator(out)) append_bounded(out, kNameBufferSize, "\\");
  }
  append_bounded(out, kNameBufferSize, path);
  int length = str_length(out);
  // Only one closing quote is removed, and only when it survived the cut to kNameBufferSize.
  if (length > 0 && out[length - 1] == '"') out[length - 1] = 0;
}

bool temp_mode_question(const char* argument, const char* field1, const char* field2, char* question,
                        char* caption) {
  question[0] = 0;
  caption[0] = 0;
  if (argument[0] == 0) return false;
  // With a comma in the argument the '@' form is not tried, and the first two fields are used
  // instead.
  if (!str_find(argument, ',')) {
    // Example: "Extract here?@Setup" gives the question "Extract here?" and the caption "Setup".
    if (const char* at = dbcs_find(argument, '@')) {
      copy_prefix(question, argument, at, kScriptLineSize);
      copy_bounded(caption, at + 1, kScriptLineSize);
    }
  }
  // No '@', or an '@' at the very end, leaves the caption empty, so the fields take over.
  if (caption[0] == 0) {
    copy_bounded(question, field1, kScriptLineSize);
    copy_bounded(caption, field2, kScriptLineSize);
  }
  // Only the question is unescaped; the caption is kept as written.
  unescape_message_text(question);
  return true;
}

ShortcutFolder shortcut_folder(const char* kind_field) {
  // Only the first letter counts, case-blind; an empty field gives its terminator and so the
  // desktop.
  switch (platform::char_upper(static_cast<uint8_t>(kind_field[0]))) {
    case 'P':
      return ShortcutFolder::programs;
    case 'S':
      return ShortcutFolder::start_menu;
    case 'T':
      return ShortcutFolder::startup;
    default:
      return ShortcutFolder::desktop;
  }
}

void split_shortcut_target(const char* field, bool (*exists)(const char* name), char* target,
                           char* arguments) {
  arguments[0] = 0;
  if (field[0] == '"') {
    const char* close = dbcs_find(field + 1, '"');
    if (!close) {
      copy_bounded(target, field + 1, kScriptLineSize);
      return;
    }
    copy_prefix(target, field + 1, close, kScriptLineSize);
    copy_bounded(arguments, close + 1, kScriptLineSize);
    return;
  }
  copy_bounded(target, field, kScriptLineSize);
  // A whole field that exists needs no split and has no arguments.
  if (exists(field)) return;
  // The rightmost blank or "/" before which an existing name ends.
  const char* split = nullptr;
  for (const char* p = field; *p; p = next_char(p)) {
    // A break at the field's first character is skipped, so the target is never empty.
    if ((*p != ' ' && *p != '/') || p == field) continue;
    copy_prefix(target, field, p, kScriptLineSize);
    // Every candidate is tested and the last one that exists is kept, which is the longest.
    // Example: for "C:\Program Files\App\app.exe /s", only the prefix ending before " /s" exists,
    // so the arguments are "/s".
    if (exists(target)) split = p;
  }
  // No prefix exists, so the whole field is the target with no arguments.
  if (!split) {
    copy_bounded(target, field, kScriptLineSize);
    return;
  }
  copy_prefix(target, field, split, kScriptLineSize);
  // After a blank the arguments start at the next non-blank; a "/" is their
  // first character.
  const char* rest = split;
  while (*rest == ' ') rest++;
  // Only blanks are skipped, so a split at "/" keeps the "/" as the first argument character.
  copy_bounded(arguments, rest, kScriptLineSize);
}

namespace {
// The subfolder and the name of a shortcut come from the archive: they may
// choose a place inside the special folder, never one outside it.
bool stays_inside(const char* relative) {
  // A rooted or drive path would leave the special folder. An empty subfolder passes, because the
  // loop ends at once with true.
  if (is_separator(relative[0]) || is_drive_path(relative)) return false;
  const char* component = relative;
  for (const char* p = relative;; p++) {
    if (*p != 0 && !is_separator(*p)) continue;
    // Only a whole ".." component is rejected. Example: "a\..\b" fails, while "a..b" passes.
    if (p - component == 2 && component[0] == '.' && component[1] == '.') return false;
    if (*p == 0) return true;
    component = p + 1;
  }
}
}  // namespace

bool shortcut_link_path(const char* special_folder, const char* subfolder, const char* name_field,
                        const char* target, const char* extension, char* link_folder, char* link_path) {
  link_folder[0] = 0;
  link_path[0] = 0;
  // name_part drops any folders in name_field or target, so only a bare name is placed in the
  // folder.
  const char* name = name_part(name_field[0] ? name_field : target);
  // A bare "." or ".." name would point at a folder rather than a link file.
  if (!stays_inside(subfolder) || name[0] == 0 || std::strcmp(name, "..") == 0 ||
      std::strcmp(name, ".") == 0) {
    return false;
  }
  // Each append runs before "&& fits" is tested, so appends continue after a cut while fits
  // remembers the failure.
  bool fits = append_bounded(link_folder, kNameBufferSize, special_folder);
  if (!ends_with_separator(link_folder)) fits = append_bounded(link_folder, kNameBufferSize, "\\") && fits;
  if (subfolder[0] != 0) {
    fits = append_bounded(link_folder, kNameBufferSize, subfolder) && fits;
    fits = append_bounded(link_folder, kNameBufferSize, "\\") && fits;
  }
  copy_bounded(link_path, link_folder, kNameBufferSize);
  fits = append_bounded(link_path, kNameBufferSize, name) && fits;
  // extension + 1 skips the dot for has_extension, so a name that already ends in ".lnk" is not
  // extended again.
  if (!has_extension(link_path, extension + 1))
    fits = append_bounded(link_path, kNameBufferSize, extension) && fits;
  // Any cut clears both outputs, so the caller gets no partial path.
  if (!fits) {
    link_folder[0] = 0;
    link_path[0] = 0;
  }
  return fits;
}
