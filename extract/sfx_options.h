#pragma once
#include <cstdint>

#include "archive/archive_reader.h"
#include "crypt/secure_wipe.h"
#include "runtime/growable_array.h"
#include "runtime/text_list.h"

// The settings of one extraction: the archive reader gets the password
// (and stores a prompted one there), the extraction the rest. A new record has every field zero or empty.
struct SfxOptions {
  SfxOptions() = default;
  ~SfxOptions() { secure_wipe(password, sizeof(password)); }
  SfxOptions(const SfxOptions&) = delete;
  SfxOptions& operator=(const SfxOptions&) = delete;

  char command = 0;  // the extraction command letter ('X': with stored paths; 'T': test, write nothing)
  // ANSI text; empty means "ask when one is needed".
  char password[kArchivePasswordSize] = {};
  bool restore_security = false;
  TextList include_masks;
  TextList archive_names;
  TextList exclude_masks;
  TextList keep_masks;
  // Owned for the lifetime of the record, unused by this module.
  TextList extra_names;
  ByteBuffer extra_data;
};
