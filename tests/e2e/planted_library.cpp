// A library planted beside an installer under the name of a system library
// (riched20.dll, comctl32.dll, ...): loaded, it leaves a file "<its own
// path>.loaded" that says so. It offers the common-controls entries a
// program imports, so that a program that takes it for the system's own
// starts and runs on. tests/e2e/wine_install.sh builds it with mingw-w64.
#include <windows.h>

extern "C" {
__declspec(dllexport) void WINAPI InitCommonControls() {}
__declspec(dllexport) BOOL WINAPI InitCommonControlsEx(const void*) { return TRUE; }

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t marker[MAX_PATH + 8];
  const DWORD length = GetModuleFileNameW(self, marker, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return TRUE;
  lstrcpyW(marker + length, L".loaded");
  const HANDLE file =
      CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return TRUE;
}
}
