#pragma once
#include "shell/process_state.h"

// The commands of the installation script and the rules of those that need
// nothing but their argument and the process state. The script is read
// again in every phase; each command acts only in its own phases.

enum ScriptPhase : int {
  kPhaseStartTexts = 0,  // start dialog: texts, caption, destination
  kPhaseTempFolder = 1,  // start dialog, after the license: temporary folder
  kPhaseDelete = 2,      // Install, after the pre-setup program
  kPhaseLicense = 3,     // license dialog
  kPhaseSetup = 4,       // after the start dialog has closed
  kPhasePresetup = 5,    // Install, once the destination is the current folder
  kPhaseShortcuts = 6,   // after extraction
  kPhaseInit = 7,        // right after the comment was read
};

// The command words, in the order of the command table.
enum ScriptCommand : int {
  kScriptUnknown = -1,
  kScriptDelete = 0,
  kScriptText,
  kScriptTitle,
  kScriptPath,
  kScriptSilent,
  kScriptOverwrite,
  kScriptSetup,
  kScriptTempMode,
  kScriptLicense,
  kScriptPresetup,
  kScriptExtSign,
  kScriptShortcut,
  kScriptSavePath,
};

// The command a word names: the whole word, case-blind in the user's locale
// ("silent" is Silent, " Silent" and "Silent " are nothing).
ScriptCommand find_script_command(const char* word);

// Whether the command does anything in the phase (ExtSign never does).
bool script_command_acts_in(ScriptCommand command, int phase);

// Silent: nothing once the command line made the run silent (mode 1);
// otherwise a first digit sets the mode to its value and anything else,
// an empty argument too, sets 2.
void apply_silent_command(const char* argument, ProcessState& state);

// Overwrite: "0" asks for each file, "1" or nothing replaces every one, "2"
// keeps every one; any other first character changes nothing.
void apply_overwrite_command(const char* argument, ProcessState& state);

// Text: appends text to the start text, a heap text (mem_alloc) that stays
// null until the first Text; from the second one on "<br>" goes before the
// new text. Running out of memory is fatal.
void append_start_text(char** start_text, const char* text);

// Path: the default destination folder into out (kNameBufferSize bytes, cut
// to fit). One leading double quote is skipped; ".\rest" is rest, relative to
// the current folder; a path that begins with a separator or has a drive
// colon stays as it is; anything else goes under program_files, the
// system's folder for programs (null or empty when it cannot be read: the
// argument alone). A double quote at the very end goes.
void resolve_script_path(const char* argument, const char* program_files, char* out);

// TempMode's question (unescaped) and caption, each kScriptLineSize bytes,
// from the whole argument and its first two fields. Without a comma the
// argument is "question@caption"; when that gives no caption the fields are
// question and caption. False, both empty, when the argument is empty and
// nothing is to be asked. A silent switch on the command line suppresses
// the question too: that is the caller's test.
bool temp_mode_question(const char* argument, const char* field1, const char* field2, char* question,
                        char* caption);

// The folder a shortcut goes into, by the first letter of its kind field.
enum class ShortcutFolder {
  desktop,     // any other letter, or none
  programs,    // "P": the Start menu's programs
  start_menu,  // "S"
  startup,     // "T"
};
ShortcutFolder shortcut_folder(const char* kind_field);

// Splits the target field of Shortcut into target and arguments (each
// kScriptLineSize bytes). A quoted target runs to the next double quote and
// the arguments are everything after it; otherwise the longest prefix that
// ends before a blank or a "/" and names an existing file (exists) is the
// target, unless the whole field exists or nothing fits: then the whole
// field. The arguments after a blank skip further blanks; after a "/" they
// keep it.
void split_shortcut_target(const char* field, bool (*exists)(const char* name), char* target,
                           char* arguments);

// The path of the link file (kNameBufferSize bytes): special_folder, the
// optional subfolder, and the name part of name_field, or of target when
// name_field is empty, with extension (".lnk", with its dot) unless it
// already ends so. link_folder (kNameBufferSize bytes) receives the folder
// the link goes into. False, with nothing to create, when the path does not
// fit, when there is no name, or when the subfolder or the name would lead
// out of the special folder (a root, a drive or a ".." part).
bool shortcut_link_path(const char* special_folder, const char* subfolder, const char* name_field,
                        const char* target, const char* extension, char* link_folder, char* link_path);
