#pragma once
#include <cstdint>

// The cancellation check of long reads and writes. Cancel in the dialog
// only sets the run state (the user face's run_state); this check, called
// after every read and write of archive data, is where the process actually
// ends.

// Every call ends the process with code 255 when the run state is not 0.
// The first call remembers the tick count; calls in the first 100 ms after
// it dispatch nothing, so short runs pay one tick read; later calls
// dispatch one window message.
void check_cancel();

// For tests: the next check starts the 100 ms anew.
void reset_cancel_check();
