#include "platform/folder_removal.h"

#include <windows.h>
#include <shellapi.h>

#include <string.h>

namespace platform {

bool delete_tree(const char* name) {
  if (!name || !*name) return false;
  // The shell wants full paths, the list ended by a second terminator.
  char from[MAX_PATH * 4 + 2];
  DWORD n = GetFullPathNameA(name, sizeof(from) - 1, from, nullptr);
  if (n == 0 || n >= sizeof(from) - 1) return false;
  from[n + 1] = 0;
  // A symbolic link or junction goes itself; the shell is not asked to
  // walk it.
  const DWORD attributes = GetFileAttributesA(from);
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryA(from) != 0 : DeleteFileA(from) != 0;
  SHFILEOPSTRUCTA operation;
  ZeroMemory(&operation, sizeof(operation));
  operation.wFunc = FO_DELETE;
  operation.pFrom = from;
  operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION;
  return SHFileOperationA(&operation) == 0 && !operation.fAnyOperationsAborted &&
         GetFileAttributesA(from) == INVALID_FILE_ATTRIBUTES;
}

bool remove_empty_folder(const char* name) { return RemoveDirectoryA(name) != 0; }

bool delete_at_restart(const char* name) {
  // The system keeps the name until its next start: a full path.
  char full[MAX_PATH * 4];
  DWORD n = GetFullPathNameA(name, sizeof(full), full, nullptr);
  if (n == 0 || n >= sizeof(full)) return false;
  return MoveFileExA(full, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

}  // namespace platform
