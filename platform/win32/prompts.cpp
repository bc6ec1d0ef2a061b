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
  if (const auto text = dialog_hooks().message_text) {
    lstrcpynA(buffer, text(id), size);
  } else {
    load_string(id, buffer, size);
  }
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
// user left in the prompt's edit control.
struct TextRequest {
  char* text;
  int size;
  const char* shown;  // the password prompt's file name
};

// What sets one text prompt apart: its template, the edit control OK reads,
// what it shows first and what its other buttons do.
struct TextPrompt {
  const char* dialog_name;
  int edit_id;
  void (*show)(HWND window, const TextRequest& request);
  void (*press)(HWND window, int id, const TextRequest& request);
};

INT_PTR text_prompt_message(const TextPrompt& prompt, HWND window, UINT message, WPARAM wparam,
                            LPARAM lparam) {
  pass_to_dialog_hook(window, message, prompt.dialog_name);
  const auto* request = prompt_request<TextRequest>(window, message, lparam);
  if (message == WM_INITDIALOG) {
    prompt.show(window, *request);
    return TRUE;
  }
  if (message != WM_COMMAND || !request) return FALSE;
  const int id = LOWORD(wparam);
  if (id != IDOK && id != IDCANCEL) {
    if (prompt.press) prompt.press(window, id, *request);
    return TRUE;
  }
  if (id == IDOK) GetDlgItemTextA(window, prompt.edit_id, request->text, request->size);
  // What was typed (a password) leaves no copy in the control.
  SetDlgItemTextA(window, prompt.edit_id, "");
  EndDialog(window, id == IDOK);
  return TRUE;
}

// Each prompt's procedure: the one above with its description.
template <const TextPrompt& kPrompt>
INT_PTR CALLBACK text_prompt_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return text_prompt_message(kPrompt, window, message, wparam, lparam);
}

constexpr int kPasswordEdit = 101;
constexpr int kPasswordFileName = 102;
constexpr int kPasswordSize = 128;

void show_encrypted_file(HWND window, const TextRequest& request) {
  SetDlgItemTextA(window, kPasswordFileName, request.shown);
}
constexpr TextPrompt kPasswordPrompt = {"GETPASSWORD1", kPasswordEdit, show_encrypted_file, nullptr};

constexpr int kVolumeEdit = 101;
constexpr int kVolumeBrowse = 102;
constexpr int kNextVolumeTitle = 123;

void show_volume(HWND window, const TextRequest& request) {
  SetDlgItemTextA(window, kVolumeEdit, request.text);
}

void browse_for_volume(HWND window, int id, const TextRequest& request) {
  if (id != kVolumeBrowse) return;
  // Files named like the expected volume are listed first.
  char filter_name[kPathSize];
  lstrcpynA(filter_name, name_part(request.text), sizeof(filter_name));
  char title[256];
  if (open_file_dialog(window, prompt_text(kNextVolumeTitle, title, sizeof(title)), request.text,
                       static_cast<size_t>(request.size), filter_name)) {
    show_volume(window, request);
  }
}
constexpr TextPrompt kNextVolumePrompt = {"ASKNEXTVOL", kVolumeEdit, show_volume, browse_for_volume};

constexpr int kRenameOldName = 101;
constexpr int kRenameNewName = 102;

void show_names(HWND window, const TextRequest& request) {
  SetDlgItemTextA(window, kRenameOldName, request.text);
  SetDlgItemTextA(window, kRenameNewName, request.text);
  // The user can type no more than the buffer keeps.
  SendDlgItemMessageA(window, kRenameNewName, EM_LIMITTEXT, static_cast<WPARAM>(request.size - 1), 0);
}
constexpr TextPrompt kRenamePrompt = {"RENAMEDLG", kRenameNewName, show_names, nullptr};

int clamp_size(size_t size, size_t limit) { return static_cast<int>(size < limit ? size : limit); }

// Runs a prompt over a text buffer of the caller; true for OK.
template <const TextPrompt& kPrompt>
bool run_text_prompt(WindowHandle owner, TextRequest request) {
  if (request.size <= 0) return false;
  return run_prompt(static_cast<HWND>(owner), kPrompt.dialog_name, text_prompt_procedure<kPrompt>,
                    &request) == 1;
}
}  // namespace

bool prompt_password(WindowHandle owner, const char* file_name, char* out, size_t size) {
  if (size > 0) out[0] = 0;
  return run_text_prompt<kPasswordPrompt>(owner, {out, clamp_size(size, kPasswordSize), file_name});
}

bool prompt_next_volume(WindowHandle owner, char* name, size_t size) {
  return run_text_prompt<kNextVolumePrompt>(owner, {name, clamp_size(size, kPathSize), nullptr});
}

bool prompt_rename(WindowHandle owner, char* name, size_t size) {
  return run_text_prompt<kRenamePrompt>(owner, {name, clamp_size(size, kPathSize), nullptr});
}

}  // namespace platform
