#pragma once

// Removing whole folders, and files the system still holds.
namespace platform {

// Deletes name with everything in it, silently and without undo. A
// symbolic link (or junction) is removed itself; what it points to is never
// entered or touched. True when nothing of it is left.
bool delete_tree(const char* name);

// Removes the folder when it is empty; false otherwise.
bool remove_empty_folder(const char* name);

// Asks the system to delete the file at its next start (Windows NT); false
// where the system keeps no such list.
bool delete_at_restart(const char* name);

}  // namespace platform
