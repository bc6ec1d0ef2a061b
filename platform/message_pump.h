#pragma once

// The thread's window messages during long work. Windows only.
namespace platform {
// Handles one waiting window message of the thread, if there is one; false
// when none was waiting.
bool pump_one_message();
// Waits until a new window message arrives for the thread.
void wait_for_message();
}  // namespace platform
