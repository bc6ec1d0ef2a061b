// The question before an existing file is replaced: both files' names,
// icons, sizes and dates, and six answers.
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include "platform/files.h"
#include "platform/prompts.h"
#include "platform/win32/prompt_dialog.h"

namespace platform {
namespace {
// This is what the dialog procedure reads from its user data: the existing file's name, the low 32
// bits of the incoming file's size, and its packed DOS date and time.
struct ReplaceRequest {
  const char* name;
  uint32_t new_size;
  uint32_t new_dos_time;
};

constexpr int kExistingName = 101;
constexpr int kExistingIcon = 102;
constexpr int kNewIcon = 103;
constexpr int kExistingSize = 104;
constexpr int kNewSize = 105;
constexpr int kExistingDate = 106;
constexpr int kNewDate = 107;
constexpr int kFirstAnswerButton = 108;
constexpr int kBytesText = 128;
constexpr int kModifiedOnText = 129;
// The answers of the buttons 108 (Yes) to 113 (Cancel).
constexpr uint8_t kButtonAnswers[] = {1, 2, 4, 3, 6, 5};
// This is also the answer for IDCANCEL (Escape or the close box), which lies outside the range of
// the answer buttons.
constexpr int kCancelAnswer = 5;

void show_size(HWND window, int id, int64_t size) {
  char number[32];
  format_number(size, number, sizeof(number));
  char bytes[256];
  char text[300];
  // For example, 1234567 becomes the grouped number followed by the translated word for bytes,
  // such as "1,234,567 bytes" where the separator is a comma.
  wsprintfA(text, "%s %s", number, prompt_text(kBytesText, bytes, sizeof(bytes)));
  SetDlgItemTextA(window, id, text);
}

void show_date(HWND window, int id, const FILETIME& local_time) {
  SYSTEMTIME time;
  // A time that cannot be converted leaves the control as the template set it.
  if (!FileTimeToSystemTime(&local_time, &time)) return;
  char date[80];
  char clock[80];
  char modified_on[256];
  GetDateFormatA(LOCALE_USER_DEFAULT, 0, &time, nullptr, date, sizeof(date));
  GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, clock, sizeof(clock));
  char text[450];
  wsprintfA(text, "%s %s %s", prompt_text(kModifiedOnText, modified_on, sizeof(modified_on)), date, clock);
  SetDlgItemTextA(window, id, text);
}

void show_files(HWND window, const ReplaceRequest& request) {
  char name[kPathSize];
  // The name is copied so that slashes can become backslashes for the shell and the file search;
  // lstrcpynA cuts a longer name to kPathSize - 1 characters.
  lstrcpynA(name, request.name, sizeof(name));
  for (char* p = name; *p; p = CharNextA(p)) {
    if (*p == '/') *p = '\\';
  }
  SetDlgItemTextA(window, kExistingName, name);
  SHFILEINFOA info = {};
  SHGetFileInfoA(name, 0, &info, sizeof(info), SHGFI_ICON);
  // The same shell icon is shown for both files, and only the one read back from kExistingIcon is
  // destroyed when the dialog ends.
  SendDlgItemMessageA(window, kExistingIcon, STM_SETICON, reinterpret_cast<WPARAM>(info.hIcon), 0);

  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(name, &found);
  if (search == INVALID_HANDLE_VALUE) return;  // only the name and the icon
  FindClose(search);
  FILETIME local_time;
  FileTimeToLocalFileTime(&found.ftLastWriteTime, &local_time);
  show_date(window, kExistingDate, local_time);
  const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // Folders show no size.
  if (!folder) {
    show_size(window, kExistingSize, static_cast<int64_t>(found.nFileSizeHigh) << 32 | found.nFileSizeLow);
  }

  SendDlgItemMessageA(window, kNewIcon, STM_SETICON, reinterpret_cast<WPARAM>(info.hIcon), 0);
  // The incoming file's DOS time is local time already.
  if (DosDateTimeToFileTime(HIWORD(request.new_dos_time), LOWORD(request.new_dos_time), &local_time)) {
    show_date(window, kNewDate, local_time);
  }
  // Of the incoming size only the low 32 bits come: shown unsigned, a size
  // of 2 GiB to 4 GiB stays right.
  if (!folder || request.new_size != 0) show_size(window, kNewSize, request.new_size);
}

INT_PTR CALLBACK replace_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  pass_to_dialog_hook(window, message, "REPLACEFILEDLG");
  const auto* request = prompt_request<ReplaceRequest>(window, message, lparam);
  if (message == WM_INITDIALOG) {
    show_files(window, *request);
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  const int id = LOWORD(wparam);
  // This is unsigned, so an id below 108 wraps to a large value and fails the range check: id 107
  // gives 0xFFFFFFFF, while id 110 gives 2 and the answer 4.
  const unsigned button = static_cast<unsigned>(id - kFirstAnswerButton);
  // Other commands return FALSE and leave the dialog open.
  if (id != IDCANCEL && button >= sizeof(kButtonAnswers)) return FALSE;
  const HICON icon = reinterpret_cast<HICON>(SendDlgItemMessageA(window, kExistingIcon, STM_GETICON, 0, 0));
  if (icon) DestroyIcon(icon);
  EndDialog(window, id == IDCANCEL ? kCancelAnswer : kButtonAnswers[button]);
  return TRUE;
}
}  // namespace

int prompt_replace(WindowHandle owner, const char* name, uint32_t new_size, uint32_t new_dos_time) {
  const ReplaceRequest request = {name, new_size, new_dos_time};
  // Returns the answer of the pressed button, taken from kButtonAnswers or kCancelAnswer.
  return static_cast<int>(
      run_prompt(static_cast<HWND>(owner), "REPLACEFILEDLG", replace_procedure, &request));
}

}  // namespace platform
