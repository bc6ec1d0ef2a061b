#include "tests/support/test_hooks.h"

#include "runtime/exit_status.h"
#include "runtime/fatal_hooks.h"

namespace {
std::vector<ReportedMessage> g_messages;
std::vector<bool> g_retry_answers;

[[noreturn]] void throw_fatal(int32_t code) { throw FatalExit{code}; }
void record(int id, const char* arg) { g_messages.push_back({id, arg ? arg : "", false}); }
void record_forced(int id, const char* arg) { g_messages.push_back({id, arg ? arg : "", true}); }
bool answer_retry(const char*) {
  if (g_retry_answers.empty()) return false;
  bool answer = g_retry_answers.front();
  g_retry_answers.erase(g_retry_answers.begin());
  return answer;
}
}  // namespace

std::vector<ReportedMessage>& reported_messages() { return g_messages; }
std::vector<bool>& write_retry_answers() { return g_retry_answers; }

void reset_test_hooks() {
  g_messages.clear();
  g_retry_answers.clear();
  fatal_hooks().exit_process = throw_fatal;
  fatal_hooks().wait_after_fatal_error = nullptr;
  error_ui_hooks().report_error = record;
  error_ui_hooks().show_error_line = record_forced;
  error_ui_hooks().ask_write_retry = answer_retry;
  reset_exit_status();
}
