// The system's folder browser and open-file dialog.
#include <windows.h>
// After windows.h:
#include <commdlg.h>
#include <shlobj.h>

#include "platform/files.h"
#include "platform/prompts.h"
#include "platform/win32/prompt_dialog.h"

namespace platform {
namespace {
// String-table id of the all-files description in the filter list.
constexpr int kAllFilesText = 133;

// Appends text and its terminator at p (the filter list's form).
char* append_item(char* p, const char* text) {
  const int length = lstrlenA(text);
  CopyMemory(p, text, static_cast<size_t>(length) + 1);
  // Returns the position after the terminator, where the next item goes.
  return p + length + 1;
}
}  // namespace

bool browse_for_folder(WindowHandle owner, const char* title, char* out, size_t size) {
  IMalloc* allocator = nullptr;
  // The shell allocator is needed to free the item list the browser returns.
  if (size == 0 || FAILED(SHGetMalloc(&allocator))) return false;
  char display_name[MAX_PATH];
  BROWSEINFOA info = {};
  info.hwndOwner = static_cast<HWND>(owner);
  info.pszDisplayName = display_name;
  info.lpszTitle = title;
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  bool chosen = false;
  if (LPITEMIDLIST folder = SHBrowseForFolderA(&info)) {
    char path[MAX_PATH];
    chosen = SHGetPathFromIDListA(folder, path) != 0;
    // out gets at most kPathSize - 1 characters; lstrcpynA cuts a longer path.
    if (chosen) lstrcpynA(out, path, static_cast<int>(size < kPathSize ? size : kPathSize));
    allocator->Free(folder);
  }
  allocator->Release();
  return chosen;
}

bool open_file_dialog(WindowHandle owner, const char* title, char* name, size_t size,
                      const char* filter_name) {
  if (size == 0) return false;
  char all_files[256];
  prompt_text(kAllFilesText, all_files, sizeof(all_files));
  // filter_name twice (description and pattern), "All files" and "*", and
  // an empty item to end the list.
  char filter[2 * kPathSize + 256 + 4];
  char* p = filter;
  // A longer name is left out, so both copies stay within the 2 * kPathSize part of filter.
  if (filter_name && filter_name[0] && lstrlenA(filter_name) < kPathSize) {
    p = append_item(append_item(p, filter_name), filter_name);
  }
  // For example, the name "a.r01" gives "a.r01\0a.r01\0" followed by the all-files text, "*\0" and
  // a final zero that ends the list.
  p = append_item(append_item(p, all_files), "*");
  *p = 0;

  char folder[MAX_PATH];
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
  dialog.hwndOwner = static_cast<HWND>(owner);
  dialog.hInstance = GetModuleHandleA(nullptr);
  dialog.lpstrFilter = filter;
  dialog.lpstrFile = name;
  // nMaxFile is capped at kPathSize even when the caller's buffer is larger.
  dialog.nMaxFile = static_cast<DWORD>(size < kPathSize ? size : kPathSize);
  dialog.lpstrTitle = title;
  // A bare name with no folder part opens the dialog in the current directory.
  if (name_part(name) == name) {
    const DWORD length = GetCurrentDirectoryA(sizeof(folder), folder);
    if (length > 0 && length < sizeof(folder)) dialog.lpstrInitialDir = folder;
  }
  dialog.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_NOTESTFILECREATE;
  if (GetOpenFileNameA(&dialog)) return true;
  // A name the dialog cannot take: once more with none.
  if (CommDlgExtendedError() != FNERR_INVALIDFILENAME) return false;
  // The name is emptied so the second dialog starts with none; the caller's earlier text is lost
  // on this path.
  name[0] = 0;
  return GetOpenFileNameA(&dialog) != 0;
}

}  // namespace platform
