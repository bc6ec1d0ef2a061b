/*
 * Registers open DiskFile pointers in a fixed table of slots so that the fatal-error hook
 * installed here can close every one, deleting the files it created.
 */
#include "runtime/open_file_table.h"

#include "runtime/disk_file.h"
#include "runtime/fatal_hooks.h"

OpenFileTable& open_file_table() {
  static OpenFileTable table;
  return table;
}

void OpenFileTable::add(DiskFile* file) {
  for (DiskFile*& slot : slots_)
    if (!slot) {
      slot = file;
      return;
    }
}

void OpenFileTable::remove(DiskFile* file) {
  for (DiskFile*& slot : slots_)
    if (slot == file) slot = nullptr;
}

bool OpenFileTable::contains(const DiskFile* file) const {
  for (DiskFile* slot : slots_)
    if (slot == file) return true;
  return false;
}

bool OpenFileTable::close_all() {
  bool all_done = true;
  closing_all_ = true;
  for (DiskFile*& slot : slots_) {
    DiskFile* file = slot;
    if (!file) continue;
    // We are already on the way out; a second report would only recurse.
    file->report_errors = false;
    // A failed close keeps the slot and makes the result false.
    bool done = file->created ? file->close_and_delete() : file->close();
    if (done)
      slot = nullptr;
    else
      all_done = false;
  }
  closing_all_ = false;
  return all_done;
}

bool close_all_files() { return open_file_table().close_all(); }

void install_file_hooks() { fatal_hooks().close_all_files = close_all_files; }
