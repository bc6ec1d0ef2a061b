#pragma once

#include "runtime/found_entry.h"
#include "platform/files.h"

// Lists the entries that match a mask such as "folder\*", without "." and "..".
class FolderScan {
 public:
  FolderScan() = default;
  ~FolderScan();
  FolderScan(const FolderScan&) = delete;
  FolderScan& operator=(const FolderScan&) = delete;

  // Given once, right after construction.
  void set_mask(const char* mask);
  // The next entry; false at the end, on failure (entry->error) or with an
  // empty mask.
  bool next_entry(FoundEntry* entry);

 private:
  char mask_[platform::kPathSize] = {};
  char16_t wide_mask_[platform::kPathSize] = {};
  bool first_ = true;
  platform::SearchHandle search_;
};

// Looks up one name (no wildcards: those make it return false at once).
bool find_entry(const char* name, const char16_t* wide, FoundEntry* entry);
