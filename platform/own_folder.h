#pragma once
#include <cstdint>

// A folder the run makes for its own use and removes again (the temporary
// folder of TempMode). It is told apart from every other folder by its
// identity, not by its name: another folder put under that name, or one of a
// similar name, is never taken for it.
namespace platform {

// Device and inode number on POSIX; volume serial number and file index on
// Windows. Both zero: unknown (Windows 9x cannot tell).
struct FolderIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool is_known() const { return volume != 0 || index != 0; }
  bool operator==(const FolderIdentity&) const = default;
};

// Creates the folder name, which must not exist yet (a link of that name
// counts as existing), so that nobody but the user running this process can
// enter it: mode 0700 on POSIX whatever the umask; on Windows it takes the
// access rights of the folder it is made in (the user's own temporary
// folder). Its identity goes into *identity. False, nothing made, when it
// cannot be made.
bool create_own_folder(const char* name, FolderIdentity* identity);

// The identity of the folder name, itself and not what a link there points
// to ("." for the current folder); false, *identity unknown, when there is
// no folder or the system cannot tell.
bool folder_identity(const char* name, FolderIdentity* identity);

}  // namespace platform
