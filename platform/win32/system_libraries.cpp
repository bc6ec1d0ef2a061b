#include "platform/win32/system_libraries.h"

#include "platform/library_search.h"

namespace platform {
namespace {
// True once the search for libraries is the system folder's alone.
bool g_search_restricted = false;

using SetDefaultDirectoriesFunction = BOOL(WINAPI*)(DWORD);
using SetDirectoryFunction = BOOL(WINAPI*)(LPCWSTR);
constexpr DWORD kSearchSystemFolder = 0x800;  // LOAD_LIBRARY_SEARCH_SYSTEM32

// Looked up at run time: the older systems lack them.
FARPROC kernel_function(const char* name) { return GetProcAddress(GetModuleHandleA("kernel32.dll"), name); }
}  // namespace

void restrict_library_search() {
  auto set_default = reinterpret_cast<SetDefaultDirectoriesFunction>(
      reinterpret_cast<void*>(kernel_function("SetDefaultDllDirectories")));
  if (set_default != nullptr && set_default(kSearchSystemFolder)) {
    g_search_restricted = true;
    return;
  }
  auto set_directory =
      reinterpret_cast<SetDirectoryFunction>(reinterpret_cast<void*>(kernel_function("SetDllDirectoryW")));
  if (set_directory != nullptr) set_directory(L"");
}

HMODULE load_system_library(const char* name) {
  // Restricted, the search goes no further than the system folder, after
  // the libraries the system maps by itself: the name alone keeps the
  // common controls of the manifest's side-by-side assembly.
  if (g_search_restricted) return LoadLibraryA(name);
  // Elsewhere the program's folder comes first: the full path in the
  // system folder.
  char path[MAX_PATH + 16];
  const UINT folder_length = GetSystemDirectoryA(path, MAX_PATH);
  const int name_length = lstrlenA(name);
  if (folder_length == 0 || folder_length >= MAX_PATH || name_length > 14) return nullptr;
  path[folder_length] = '\\';
  lstrcpyA(path + folder_length + 1, name);
  return LoadLibraryA(path);
}
}  // namespace platform
