#pragma once

class DiskFile;

// Every file the module has open, so that a fatal error can close them all
// and delete the half-written ones before the process ends. The table refers
// to the files; it never owns them.
class OpenFileTable {
 public:
  static constexpr int kSlots = 256;

  // Takes the first free slot; with all slots taken the file simply stays
  // unregistered.
  void add(DiskFile* file);
  void remove(DiskFile* file);
  bool contains(const DiskFile* file) const;

  // Closes every registered file, deleting the created ones (a staged file
  // stays registered after its close, until its temporary name is gone, and
  // is deleted too); reports nothing.
  // True when every file was handled.
  bool close_all();
  // While close_all runs, a file whose close fails keeps its slot.
  bool closing_all() const { return closing_all_; }

 private:
  DiskFile* slots_[kSlots] = {};
  bool closing_all_ = false;
};

OpenFileTable& open_file_table();

bool close_all_files();

// Lets fatal_exit close and clean up the open files; the start-up calls it.
void install_file_hooks();
