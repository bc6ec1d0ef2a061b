#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/files.h"
#include "platform/own_folder.h"

// Removing whole folders, and files the system still holds.
namespace platform {

// Deletes name with everything in it, silently and without undo. A
// symbolic link (or junction) is removed itself; what it points to is never
// entered or touched. A relative name is reached as the file layer reaches
// one, without passing through a link. With an identity, name must still be
// the folder of that identity (see platform/own_folder.h); anything else
// there is left alone. True when nothing of it is left.
bool delete_tree(const char* name, const FolderIdentity* identity = nullptr);

// Removes the folder when it is empty; false otherwise.
bool remove_empty_folder(const char* name);

// Asks the system to delete the file at its next start (Windows NT); false
// where the system keeps no such list.
bool delete_at_restart(const char* name);

// One folder of the destination, held while matching entries in it are
// deleted. It is reached from the current folder without passing through a
// symbolic link, junction or other reparse point, and what is in it is
// listed and removed through it: on POSIX through its descriptor, so that a
// link put on the way once it is open leads nowhere; on Windows every step
// checks its names for reparse points first.
class FolderForRemoval {
 public:
  FolderForRemoval() = default;
  ~FolderForRemoval();
  FolderForRemoval(const FolderForRemoval&) = delete;
  FolderForRemoval& operator=(const FolderForRemoval&) = delete;

  // folder: relative to the current folder ("\" or "/" between its parts),
  // empty for the current folder itself. False when a part of it is
  // missing, no folder, or a link.
  bool open(const char* folder);
  // The next entry whose name matches pattern as folder searches match,
  // never "." or "..": its name in both forms and its attributes, where a
  // link (kAttrReparsePoint) never counts as a folder. False at the end.
  bool next_match(const char* pattern, FindData* entry);
  // Removes the entry: a file or a link itself (a read-only file too), a
  // folder with everything in it as delete_tree does. True when nothing of
  // it is left.
  bool remove(const FindData& entry);
  // Whether this folder holds an entry of that name (a link included).
  bool holds(const char* name);
  // Renames the entry to name in this folder; fails, changing nothing, when
  // name exists.
  bool rename(const FindData& entry, const char* name);

 private:
  // POSIX: the folder's descriptor and its listing. Windows: 0 once open,
  // the search, and the folder's path with a trailing separator.
  intptr_t fd_ = -1;
  void* listing_ = nullptr;
#ifdef _WIN32
  char path_[kPathSize] = {};
#endif
};

}  // namespace platform
