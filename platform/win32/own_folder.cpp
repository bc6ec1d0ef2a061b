#include "platform/own_folder.h"

#include <windows.h>

namespace platform {

bool folder_identity(const char* name, FolderIdentity* identity) {
  *identity = FolderIdentity{};
  // Backup semantics open a folder (the NT family only); a junction or link
  // at the name is opened as itself.
  HANDLE folder =
      CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(folder, &info) &&
                  (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                  !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
  CloseHandle(folder);
  if (!ok) return false;
  identity->volume = info.dwVolumeSerialNumber;
  identity->index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

bool create_own_folder(const char* name, FolderIdentity* identity) {
  *identity = FolderIdentity{};
  // The user's temporary folder gives its access rights to what is made in
  // it. Where the system cannot tell the identity the folder stays known by
  // its name alone.
  if (!CreateDirectoryA(name, nullptr)) return false;
  folder_identity(name, identity);
  return true;
}

}  // namespace platform
