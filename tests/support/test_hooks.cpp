/*
 * A fake user face for tests, driven by three globals: the messages it has recorded, a queue of
 * write-retry answers, and a TestAnswers table of optional hooks. Each UserFace call either goes
 * to the matching hook or falls back to a fixed answer. reset_test_hooks makes the process exit
 * throw FatalExit, installs this face, clears the messages and the retry queue, and resets the
 * exit status. It leaves g_answers as it is, so tests must clear it themselves.
 */
#include "tests/support/test_hooks.h"

#include "runtime/exit_status.h"
#include "runtime/fatal_hooks.h"
#include "runtime/user_face.h"

namespace {
// Filled by report_error and show_error_line in call order, and cleared only by reset_test_hooks.
std::vector<ReportedMessage> g_messages;
std::vector<bool> g_retry_answers;
TestAnswers g_answers;

// Because the exit throws, a fatal error unwinds the stack, and the test can catch FatalExit and
// read its code.
[[noreturn]] void throw_fatal(int32_t code) { throw FatalExit{code}; }

class TestFace final : public UserFace {
 public:
  // A null arg is stored as an empty string, so a std::string is never built from a null pointer.
  void report_error(int id, const char* arg) override { g_messages.push_back({id, arg ? arg : "", false}); }
  void show_error_line(int id, const char* arg) override { g_messages.push_back({id, arg ? arg : "", true}); }
  bool report_file_progress(const char* name, bool skipping) override {
    return g_answers.report_file_progress ? g_answers.report_file_progress(name, skipping) : true;
  }
  void set_progress(int64_t total, int64_t done) override {
    if (g_answers.set_progress) g_answers.set_progress(total, done);
  }
  void pump_one_message() override {
    if (g_answers.pump_one_message) g_answers.pump_one_message();
  }
  int run_state() override { return g_answers.run_state ? g_answers.run_state() : 0; }
  bool ask_password(const char* name, char* out, size_t size) override {
    // The && makes an unset hook answer false, as ask_next_volume does below.
    return g_answers.ask_password && g_answers.ask_password(name, out, size);
  }
  bool ask_next_volume(char* name, size_t size) override {
    return g_answers.ask_next_volume && g_answers.ask_next_volume(name, size);
  }
  ReplaceAnswer ask_replace(char* name, size_t name_size, int64_t size, uint32_t dos_time) override {
    if (!g_answers.ask_replace) return ReplaceAnswer::keep;
    // The hook's char goes straight into ReplaceAnswer, so it must return a value of that enum.
    return static_cast<ReplaceAnswer>(g_answers.ask_replace(name, name_size, size, dos_time));
  }
  bool ask_write_retry(const char*) override {
    // Each call takes the front answer off the queue, so a test lists its answers in the order the
    // calls will come.
    if (g_retry_answers.empty()) return false;
    const bool answer = g_retry_answers.front();
    g_retry_answers.erase(g_retry_answers.begin());
    return answer;
  }
  void wait_after_fatal_error() override {
    if (g_answers.wait_after_fatal_error) g_answers.wait_after_fatal_error();
  }
};

TestFace g_face;
}  // namespace

std::vector<ReportedMessage>& reported_messages() { return g_messages; }
std::vector<bool>& write_retry_answers() { return g_retry_answers; }
TestAnswers& test_answers() { return g_answers; }

void reset_test_hooks() {
  g_messages.clear();
  g_retry_answers.clear();
  // These settings are put back before every test, so a face or exit left by an earlier test
  // cannot leak into the next.
  fatal_hooks().exit_process = throw_fatal;
  set_user_face(&g_face);
  reset_exit_status();
}
