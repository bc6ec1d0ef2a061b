#pragma once
#include <cstdint>

#include "runtime/local_time.h"
#include "platform/files.h"

// One file or folder found by FolderScan or find_entry.
struct FoundEntry {
  // The folder part of the mask followed by the found name.
  char path[platform::kPathSize];
  // The same in UTF-16; empty when every character is printable ASCII, so
  // that only names that need the wide form carry one.
  char16_t wide_path[platform::kPathSize];
  uint64_t size;
  uint32_t attributes;  // Windows attribute bits
  uint32_t dos_time;    // of mtime
  bool is_folder;
  LocalTime mtime;
  LocalTime ctime;
  LocalTime atime;
  char short_name[14];  // the 8.3 name where the platform keeps one
  // Creation, last-access and last-write FILETIMEs as the platform gave them.
  uint64_t raw_times[3];
  // The scan or lookup failed for a reason other than "nothing there".
  bool error;
};
