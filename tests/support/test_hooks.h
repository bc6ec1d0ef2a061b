#pragma once
#include <string>
#include <vector>

// The test harness replaces the process end and the user interface:
// fatal_exit throws FatalExit (destructors run, nothing leaks), and every
// message lands in reported_messages().
struct FatalExit {
  int code;
};

struct ReportedMessage {
  int id;
  std::string arg;
  bool forced;  // written with show_error_line
};

std::vector<ReportedMessage>& reported_messages();
// What the next ask_write_retry calls answer, consumed front first; when
// empty the answer is Cancel.
std::vector<bool>& write_retry_answers();
// Puts the hooks and the exit status back to their start state.
void reset_test_hooks();
