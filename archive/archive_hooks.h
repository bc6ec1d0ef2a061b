#pragma once
#include <cstddef>

class ArchiveReader;
class ArchiveDataPath;

// What the archive layer needs from the layers above it: the user's answers
// and the volume switch. Each hook left null takes the headless answer
// noted beside it.
struct ArchiveHooks {
  // Asks for the password of archive_name (its encrypted headers) into out,
  // which holds size bytes. False when the user cancels. Null: no password
  // can be had, which counts as a cancelled prompt.
  bool (*ask_password)(char* out, size_t size, const char* archive_name) = nullptr;

  // Moves reader (and, inside a file's packed data, io) on to the next
  // volume; false when the user gave up, the reader then being back on the
  // volume it was on. Null: the next volume is taken as absent ("The
  // required volume is absent") and the switch fails.
  bool (*switch_volume)(ArchiveReader& reader, ArchiveDataPath* io, char command) = nullptr;
};

ArchiveHooks& archive_hooks();

// Runs the installed switch, or the headless failure.
bool run_volume_switch(ArchiveReader& reader, ArchiveDataPath* io, char command);
