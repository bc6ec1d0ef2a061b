/*
 * Shows a modal box with one of three button sets. The result is true only for OK, Yes or Retry;
 * any other answer, or a failed call, gives false.
 */
#include "platform/message_box.h"

#include <windows.h>

namespace platform {
bool message_box(WindowHandle owner, const char* text, const char* caption, MessageBoxKind kind) {
  UINT style = MB_OK | MB_ICONEXCLAMATION;
  if (kind == MessageBoxKind::question_yes_no) style = MB_YESNO | MB_ICONQUESTION;
  if (kind == MessageBoxKind::retry_cancel) style = MB_RETRYCANCEL | MB_ICONEXCLAMATION;
  const int answer = MessageBoxA(static_cast<HWND>(owner), text, caption, style);
  return answer == IDOK || answer == IDYES || answer == IDRETRY;
}
}  // namespace platform
