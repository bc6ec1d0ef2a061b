#pragma once
#include "platform/dialog_windows.h"

// The system's message box, owned by owner (or none). Windows only.
namespace platform {

enum class MessageBoxKind {
  error_ok,         // OK, exclamation icon
  question_yes_no,  // Yes and No, question icon
  retry_cancel,     // Retry and Cancel, exclamation icon
};

// True for OK, Yes or Retry.
bool message_box(WindowHandle owner, const char* text, const char* caption, MessageBoxKind kind);

}  // namespace platform
