#pragma once
#include <cstddef>

// What the archive layer needs from the layers above it: the user's answers
// and plain message lines. Each hook left null takes the headless answer
// noted beside it.
struct ArchiveHooks {
  // Asks for the password of archive_name (its encrypted headers) into out,
  // which holds size bytes. False when the user cancels. Null: no password
  // can be had, which counts as a cancelled prompt.
  bool (*ask_password)(char* out, size_t size, const char* archive_name) = nullptr;

  // Asks for the next volume, whose name (a buffer of size bytes) the user
  // may change; true for OK, false for cancel. Null: nobody can supply it,
  // which counts as a cancelled prompt.
  bool (*ask_next_volume)(char* name, size_t size) = nullptr;

  // A plain (not error) line, message id with one optional text argument,
  // such as "Extracting from %s" at a volume change. Null: nothing shown.
  void (*show_message)(int message_id, const char* arg) = nullptr;
};

ArchiveHooks& archive_hooks();
