#pragma once
// What the prompt dialogs share: the hook every dialog procedure calls
// first, the texts by string-table id, and the request a procedure keeps in
// its window.
#include <windows.h>

namespace platform {

// Passes the message to the dialog hook (translation, layout direction).
void pass_to_dialog_hook(HWND window, UINT message, const char* dialog_name);

// The text of a string-table id into buffer (size bytes): translated when
// the hook is set, the built-in text otherwise. Returns buffer.
const char* prompt_text(int id, char* buffer, int size);

// The part of a path after its last folder separator or drive colon.
const char* name_part(const char* path);

// Runs the dialog template modally with request as its parameter.
INT_PTR run_prompt(HWND owner, const char* dialog_name, DLGPROC procedure, const void* request);

// The parameter run_prompt passed: stored on WM_INITDIALOG, read afterwards.
template <typename Request>
Request* prompt_request(HWND window, UINT message, LPARAM parameter) {
  if (message == WM_INITDIALOG) SetWindowLongPtrA(window, DWLP_USER, parameter);
  return reinterpret_cast<Request*>(GetWindowLongPtrA(window, DWLP_USER));
}

}  // namespace platform
