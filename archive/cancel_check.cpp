#include "archive/cancel_check.h"

#include "platform/process.h"
#include "runtime/exit_status.h"
#include "runtime/user_face.h"

namespace {
// Process-wide on purpose: the 100 ms count from the first check of the run,
// whichever reader or data path made it.
bool g_started = false;
uint32_t g_first_tick = 0;
constexpr uint32_t kQuietMilliseconds = 100;
}  // namespace

void reset_cancel_check() { g_started = false; }

void check_cancel() {
  // A cancel that came in without the window (a signal) ends the run at the
  // next read or write, however early; the dialog's own Cancel can only
  // arrive through the messages pumped after the quiet time.
  UserFace& face = user_face();
  if (face.run_state() != 0) fatal_exit(kExitUserBreak);
  const uint32_t now = platform::tick_count();
  if (!g_started) {
    g_started = true;
    g_first_tick = now;
    return;
  }
  // Unsigned difference: correct across the tick counter's wrap.
  if (now - g_first_tick <= kQuietMilliseconds) return;
  face.pump_one_message();
}
