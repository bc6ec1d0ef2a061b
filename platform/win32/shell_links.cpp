/*
 * Finds the path of a special shell folder, creates shortcut files through the shell's link
 * object, and tells the shell that a folder's contents changed.
 */
#include "platform/shell_links.h"
#include "platform/win32/com_ids.h"

#include <windows.h>
#include <objbase.h>
#include <ole2.h>
#include <shlobj.h>

namespace platform {

namespace {
int csidl_of(SpecialFolder folder) {
  switch (folder) {
    case SpecialFolder::programs:
      return CSIDL_PROGRAMS;
    case SpecialFolder::start_menu:
      return CSIDL_STARTMENU;
    case SpecialFolder::startup:
      return CSIDL_STARTUP;
    case SpecialFolder::desktop:
      break;
  }
  // desktop, and any value outside the switch, maps to the desktop folder.
  return CSIDL_DESKTOPDIRECTORY;
}
}  // namespace

bool special_folder_path(SpecialFolder folder, char* out, size_t size) {
  if (size) out[0] = 0;
  char path[MAX_PATH] = {};
  LPITEMIDLIST items = nullptr;
  if (SHGetSpecialFolderLocation(nullptr, csidl_of(folder), &items) != S_OK || !items) return false;
  bool found = SHGetPathFromIDListA(items, path) != 0;
  IMalloc* allocator = nullptr;
  // The item list is freed even when no path came from it.
  if (SHGetMalloc(&allocator) == S_OK && allocator) {
    allocator->Free(items);
    allocator->Release();
  }
  size_t n = found ? static_cast<size_t>(lstrlenA(path)) : 0;
  // An empty path, or one that does not fit out with its terminator, fails; out then stays empty
  // whenever size is nonzero.
  if (!found || n == 0 || n >= size) return false;
  CopyMemory(out, path, n + 1);
  return true;
}

bool create_shell_link(const char* target, const char* link_path, const char* description,
                       const char* arguments, const char* icon_location, const char* working_folder) {
  // OLE is started on each call and ended before returning; the link object exists only between
  // the two.
  OleInitialize(nullptr);
  bool saved = false;
  IShellLinkA* link = nullptr;
  if (CoCreateInstance(com_ids::kShellLinkClass, nullptr, CLSCTX_INPROC_SERVER, com_ids::kShellLinkA,
                       reinterpret_cast<void**>(&link)) == S_OK &&
      link) {
    link->SetPath(target);
    link->SetDescription(description ? description : "");
    if (icon_location) link->SetIconLocation(icon_location, 0);
    if (arguments) link->SetArguments(arguments);
    // An empty working folder is not set, but empty arguments or an empty icon location are still
    // passed.
    if (working_folder && *working_folder) link->SetWorkingDirectory(working_folder);
    IPersistFile* file = nullptr;
    if (link->QueryInterface(com_ids::kPersistFile, reinterpret_cast<void**>(&file)) == S_OK && file) {
      WCHAR wide[MAX_PATH] = {};
      // The link path is converted from the ANSI code page; if the conversion fails, saved stays
      // false.
      if (MultiByteToWideChar(CP_ACP, 0, link_path, -1, wide, MAX_PATH) > 0)
        saved = file->Save(wide, TRUE) == S_OK;
      file->Release();
    }
    link->Release();
  }
  OleUninitialize();
  return saved;
}

void notify_folder_changed(const char* folder) {
  SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHA, folder, nullptr);
}

}  // namespace platform
