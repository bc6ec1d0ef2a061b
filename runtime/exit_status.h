#pragma once
#include <cstdint>

// Process exit codes.
enum ExitCode : int32_t {
  kExitSuccess = 0,
  kExitWarning = 1,  // minor error; never replaces another code
  kExitFatal = 2,
  kExitCrc = 3,
  kExitWrite = 5,
  kExitOpen = 6,
  kExitMemory = 8,
  kExitCreate = 9,
  kExitUserBreak = 255,
};

// The worst exit code recorded so far and how many codes were recorded.
struct ExitStatus {
  int32_t code = 0;
  int32_t count = 0;
};

ExitStatus& exit_status();
void reset_exit_status();

// Records a code by its precedence: 1 only over 0, 2 over 0 and 1, 255 only
// over 0, any other code always. The count grows in every case.
void set_code(int32_t code);

// Records code, closes (and for half-written output deletes) every open file,
// lets the user interface show its end state, and ends the process with code.
[[noreturn]] void fatal_exit(int32_t code);
