#include "platform/ui_libraries.h"

#include <windows.h>
#include <commctrl.h>
#include <objidl.h>
#include <shlobj.h>

namespace platform {
namespace {
HMODULE g_rich_edit_1 = nullptr;
HMODULE g_rich_edit_2 = nullptr;
IMalloc* g_shell_allocator = nullptr;

using InitControlsExFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
constexpr DWORD kAllControlClasses = 0x7FF;
}  // namespace

void load_ui_libraries() {
  g_rich_edit_1 = LoadLibraryA("riched32.dll");
  g_rich_edit_2 = LoadLibraryA("riched20.dll");
  InitCommonControls();
  if (const HMODULE controls = LoadLibraryA("COMCTL32.DLL")) {
    auto init = reinterpret_cast<InitControlsExFunction>(
        reinterpret_cast<void*>(GetProcAddress(controls, "InitCommonControlsEx")));
    if (init != nullptr) {
      INITCOMMONCONTROLSEX classes;
      classes.dwSize = sizeof(classes);
      classes.dwICC = kAllControlClasses;
      init(&classes);
    }
    FreeLibrary(controls);
  }
  if (SHGetMalloc(&g_shell_allocator) != S_OK) g_shell_allocator = nullptr;
}

void free_ui_libraries() {
  if (g_rich_edit_1 != nullptr) FreeLibrary(g_rich_edit_1);
  if (g_rich_edit_2 != nullptr) FreeLibrary(g_rich_edit_2);
  g_rich_edit_1 = g_rich_edit_2 = nullptr;
  if (g_shell_allocator != nullptr) g_shell_allocator->Release();
  g_shell_allocator = nullptr;
}
}  // namespace platform
