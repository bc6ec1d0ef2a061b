#pragma once
#include <cstdint>

// The cancellation check of long reads and writes, and the progress report.
// Cancel in the dialog only sets the run state; this check, called after
// every read and write of archive data, is where the process actually ends.
struct CancelHooks {
  // 0 running, 1 cancelled, 2 closing. Null: always running.
  int (*run_state)() = nullptr;
  // Dispatches one waiting window message, so that the dialog stays alive.
  void (*pump_one_message)() = nullptr;
  // Moves the progress bar: done out of total (archive positions).
  void (*set_progress)(int64_t total, int64_t done) = nullptr;
};

CancelHooks& cancel_hooks();

// Every call ends the process with code 255 when the run state is not 0.
// The first call remembers the tick count; calls in the first 100 ms after
// it dispatch nothing, so short runs pay one tick read; later calls
// dispatch one window message.
void check_cancel();

// For tests: the next check starts the 100 ms anew.
void reset_cancel_check();
