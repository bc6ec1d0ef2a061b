#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The test harness replaces the process end and the user face: fatal_exit
// throws FatalExit (destructors run, nothing leaks), every error message
// lands in reported_messages(), and the answers and calls of the face come
// from test_answers().
struct FatalExit {
  int code;
};

struct ReportedMessage {
  int id;
  std::string arg;
  bool forced;  // written with show_error_line
};

// What the installed test face does; each one left null gives the answer of
// a run without anyone watching (no password, no volume, existing files
// kept, always running, nothing shown).
struct TestAnswers {
  bool (*ask_password)(const char* name, char* out, size_t size) = nullptr;
  bool (*ask_next_volume)(char* name, size_t size) = nullptr;
  char (*ask_replace)(char* name, size_t name_size, int64_t size, uint32_t dos_time) = nullptr;
  bool (*report_file_progress)(const char* name, bool skipping) = nullptr;
  int (*run_state)() = nullptr;
  void (*pump_one_message)() = nullptr;
  void (*set_progress)(int64_t total, int64_t done) = nullptr;
  void (*wait_after_fatal_error)() = nullptr;
};

std::vector<ReportedMessage>& reported_messages();
// What the next ask_write_retry calls answer, consumed front first; when
// empty the answer is Cancel.
std::vector<bool>& write_retry_answers();
TestAnswers& test_answers();
// Installs the test face and puts the messages and the exit status back to
// their start state (the answers stay: test_answers() = TestAnswers{}).
void reset_test_hooks();
