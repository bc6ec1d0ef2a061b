#pragma once

// The module's built-in English texts as tables: the string table by id and
// the dialogs' captions and control texts by dialog template name (the
// first text of each dialog is its caption). The same lists feed the
// Windows resource script, so every build carries the same texts.
struct BuiltInString {
  int id;
  const char* text;
};
inline constexpr BuiltInString kBuiltInStrings[] = {
#define STRING(id, text) {id, text},
#include "resources/string_table.inc"
#undef STRING
};

// The Linux module's own texts: its wording for some of those ids (used
// before the common table there) and the texts only it shows.
inline constexpr BuiltInString kPosixStrings[] = {
#define STRING(id, text) {id, text},
#include "resources/posix_string_table.inc"
#undef STRING
};

struct BuiltInDialogText {
  const char* dialog;
  const char* text;
};
inline constexpr BuiltInDialogText kBuiltInDialogTexts[] = {
#define DIALOG_TEXT(dialog, text) {dialog, text},
#include "resources/dialog_texts.inc"
#undef DIALOG_TEXT
};
