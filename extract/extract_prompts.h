#pragma once
#include <cstddef>
#include <cstdint>

// What the extraction asks of the user interface. The shell installs its
// dialogs here; with a hook left null the extraction takes the answer a run
// without anyone watching should get: no password, existing files kept, no
// progress lines.
struct ExtractPrompts {
  // Fills password (size bytes) for the file name; false when the user
  // cancelled or there is nobody to ask.
  bool (*ask_password)(const char* name, char* password, size_t size) = nullptr;
  // About replacing the existing file name (size and DOS time of the
  // archived one): 'Y' replace, 'N' keep, 'R' rename (name, a buffer of
  // name_size bytes, then holds the new name), 'C' cancel the installation.
  char (*ask_replace)(char* name, size_t name_size, int64_t size, uint32_t dos_time) = nullptr;
  // One line per file, "Extracting %s" or "Skipping %s"; false when the user
  // has cancelled.
  bool (*report_file_progress)(const char* name, bool skipping) = nullptr;
};

ExtractPrompts& extract_prompts();
