#include "platform/path_autocomplete.h"

#include <windows.h>

#include "platform/system_version.h"

namespace platform {
namespace {
using AutoCompleteFunction = HRESULT(WINAPI*)(HWND, DWORD);
constexpr DWORD kFileSystemOnly = 0x10;  // SHACF_FILESYS_ONLY
}  // namespace

void enable_path_autocomplete(WindowHandle window) {
  if (nt_major_version() < 5) return;
  static AutoCompleteFunction complete = nullptr;
  if (complete == nullptr) {
    // Only where the shell library is loaded already: loading it for this
    // alone is not worth its cost.
    const HMODULE shlwapi = GetModuleHandleA("shlwapi.dll");
    if (shlwapi == nullptr) return;
    complete = reinterpret_cast<AutoCompleteFunction>(
        reinterpret_cast<void*>(GetProcAddress(shlwapi, "SHAutoComplete")));
    if (complete == nullptr) return;
  }
  HWND field = static_cast<HWND>(window);
  char class_name[16] = {};
  GetClassNameA(field, class_name, sizeof(class_name));
  if (lstrcmpiA(class_name, "EDIT") != 0) field = FindWindowExA(field, nullptr, "EDIT", nullptr);
  if (field != nullptr) complete(field, kFileSystemOnly);
}
}  // namespace platform
