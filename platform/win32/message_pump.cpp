/*
 * Handles one queued window message through translation and dispatch without blocking, or blocks
 * until a message arrives.
 */
#include "platform/message_pump.h"

#include <windows.h>

namespace platform {
bool pump_one_message() {
  MSG message;
  if (!PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) return false;
  if (GetMessageA(&message, nullptr, 0, 0) <= 0) return false;
  TranslateMessage(&message);
  DispatchMessageA(&message);
  return true;
}

void wait_for_message() { WaitMessage(); }
}  // namespace platform
