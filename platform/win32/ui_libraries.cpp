#include "platform/ui_libraries.h"

#include <windows.h>
#include <commctrl.h>
#include <objidl.h>
#include <shlobj.h>

#include "platform/win32/system_libraries.h"

namespace platform {
namespace {
HMODULE g_rich_edit_1 = nullptr;
HMODULE g_rich_edit_2 = nullptr;
IMalloc* g_shell_allocator = nullptr;

using InitControlsExFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
constexpr DWORD kAllControlClasses = 0x7FF;
}  // namespace

void load_ui_libraries() {
  g_rich_edit_1 = load_system_library("riched32.dll");
  g_rich_edit_2 = load_system_library("riched20.dll");
  // The common controls are loaded here rather than imported: the system
  // resolves a program's imports before its first instruction, with the
  // program's folder first in the search. Loading them registers their
  // window classes (all that InitCommonControls would do); the rest are
  // registered on request. They stay loaded to the end of the process.
  if (const HMODULE controls = load_system_library("comctl32.dll")) {
    auto init = reinterpret_cast<InitControlsExFunction>(
        reinterpret_cast<void*>(GetProcAddress(controls, "InitCommonControlsEx")));
    if (init != nullptr) {
      INITCOMMONCONTROLSEX classes;
      classes.dwSize = sizeof(classes);
      classes.dwICC = kAllControlClasses;
      init(&classes);
    }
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
