// The password, next-volume and rename prompts, and what the prompt dialogs
// share.
#include "platform/prompts.h"

#include "platform/dialog_hooks.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "platform/win32/prompt_dialog.h"

namespace platform {

void pass_to_dialog_hook(HWND window, UINT message, const char* dialog_name) {
  if (const auto hook = dialog_hooks().message_hook) hook(window, message, dialog_name);
}

const char* prompt_text(int id, char* buffer, int size) {
  if (const auto text = dialog_hooks().message_text) return text(id);
  load_string(id, buffer, size);
  return buffer;
}

const char* name_part(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; p = CharNextA(p)) {
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  }
  return name;
}

INT_PTR run_prompt(HWND owner, const char* dialog_name, DLGPROC procedure, const void* request) {
  return DialogBoxParamA(GetModuleHandleA(nullptr), dialog_name, owner, procedure,
                         reinterpret_cast<LPARAM>(request));
}

namespace {
// A text buffer of the caller: what the dialog shows and, on OK, what the
// user left in the edit control.
struct TextRequest {
  char* text;
  int size;
  const char* shown;  // the password prompt's file name
};

int clamp_size(size_t size, size_t limit) { return static_cast<int>(size < limit ? size : limit); }

// Ends the dialog with 1 for OK and 0 for Cancel; OK first reads the edit
// control into the request's buffer.
bool end_on_button(HWND window, WPARAM command, int edit_id, const TextRequest& request) {
  const int id = LOWORD(command);
  if (id != IDOK && id != IDCANCEL) return false;
  if (id == IDOK) GetDlgItemTextA(window, edit_id, request.text, request.size);
  EndDialog(window, id == IDOK);
  return true;
}

constexpr int kPasswordEdit = 101;
constexpr int kPasswordFileName = 102;
constexpr int kPasswordSize = 128;

INT_PTR CALLBACK password_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  pass_to_dialog_hook(window, message, "GETPASSWORD1");
  const auto* request = prompt_request<TextRequest>(window, message, lparam);
  if (message == WM_INITDIALOG) {
    SetDlgItemTextA(window, kPasswordFileName, request->shown);
    return TRUE;
  }
  if (message != WM_COMMAND || !request) return FALSE;
  const bool ended = end_on_button(window, wparam, kPasswordEdit, *request);
  // The typed password leaves no copy in the control.
  if (ended) SetDlgItemTextA(window, kPasswordEdit, "");
  return ended;
}

constexpr int kVolumeEdit = 101;
constexpr int kVolumeBrowse = 102;
constexpr int kNextVolumeTitle = 123;

INT_PTR CALLBACK next_volume_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  pass_to_dialog_hook(window, message, "ASKNEXTVOL");
  const auto* request = prompt_request<TextRequest>(window, message, lparam);
  if (message == WM_INITDIALOG) {
    SetDlgItemTextA(window, kVolumeEdit, request->text);
    return TRUE;
  }
  if (message != WM_COMMAND || !request) return FALSE;
  if (LOWORD(wparam) == kVolumeBrowse) {
    char filter_name[kPathSize];
    lstrcpynA(filter_name, name_part(request->text), sizeof(filter_name));
    char title[256];
    if (open_file_dialog(window, prompt_text(kNextVolumeTitle, title, sizeof(title)), request->text,
                         static_cast<size_t>(request->size), filter_name)) {
      SetDlgItemTextA(window, kVolumeEdit, request->text);
    }
    return TRUE;
  }
  return end_on_button(window, wparam, kVolumeEdit, *request);
}

constexpr int kRenameOldName = 101;
constexpr int kRenameNewName = 102;

INT_PTR CALLBACK rename_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  pass_to_dialog_hook(window, message, "RENAMEDLG");
  const auto* request = prompt_request<TextRequest>(window, message, lparam);
  if (message == WM_INITDIALOG) {
    SetDlgItemTextA(window, kRenameOldName, request->text);
    SetDlgItemTextA(window, kRenameNewName, request->text);
    // The user can type no more than the buffer keeps.
    SendDlgItemMessageA(window, kRenameNewName, EM_LIMITTEXT, static_cast<WPARAM>(request->size - 1), 0);
    return TRUE;
  }
  return message == WM_COMMAND && request && end_on_button(window, wparam, kRenameNewName, *request);
}

// Runs a prompt over a text buffer of the caller; true for OK.
bool run_text_prompt(HWND owner, const char* dialog_name, DLGPROC procedure, TextRequest request) {
  if (request.size <= 0) return false;
  return run_prompt(owner, dialog_name, procedure, &request) == 1;
}
}  // namespace

bool prompt_password(WindowHandle owner, const char* file_name, char* out, size_t size) {
  if (size > 0) out[0] = 0;
  return run_text_prompt(static_cast<HWND>(owner), "GETPASSWORD1", password_procedure,
                         {out, clamp_size(size, kPasswordSize), file_name});
}

bool prompt_next_volume(WindowHandle owner, char* name, size_t size) {
  return run_text_prompt(static_cast<HWND>(owner), "ASKNEXTVOL", next_volume_procedure,
                         {name, clamp_size(size, kPathSize), nullptr});
}

bool prompt_rename(WindowHandle owner, char* name, size_t size) {
  return run_text_prompt(static_cast<HWND>(owner), "RENAMEDLG", rename_procedure,
                         {name, clamp_size(size, kPathSize), nullptr});
}

}  // namespace platform
