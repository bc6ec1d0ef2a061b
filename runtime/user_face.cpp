/*
 * Holds the current UserFace, whose default methods serve when no front end is set: errors go to
 * the diagnostic output, questions get refusing answers, and progress continues only while
 * run_state() is 0.
 */
#include "runtime/user_face.h"

#include "platform/process.h"
#include "runtime/message_line.h"

namespace {
class UnattendedFace final : public UserFace {};

constinit UnattendedFace g_unattended;
constinit UserFace* g_face = &g_unattended;

// Before a front end exists nobody can read a translation: the built-in
// English text goes to the diagnostic output.
void write_plain(int message_id, const char* arg) {
  char line[kMessageLineSize];
  // Nothing is written when the line cannot be formatted.
  if (format_message_line(message_id, arg, line)) platform::write_diagnostic(line);
}
}  // namespace

UserFace& user_face() { return *g_face; }
// Passing null restores the unattended face, so user_face() never returns through a null pointer.
void set_user_face(UserFace* face) { g_face = face != nullptr ? face : &g_unattended; }

void UserFace::report_error(int message_id, const char* arg) { write_plain(message_id, arg); }
void UserFace::show_error_line(int message_id, const char* arg) { write_plain(message_id, arg); }
void UserFace::show_message(int, const char*) {}
bool UserFace::report_file_progress(const char*, bool) { return run_state() == 0; }
void UserFace::set_progress(int64_t, int64_t) {}
bool UserFace::ask_password(const char*, char*, size_t) { return false; }
bool UserFace::ask_next_volume(char*, size_t) { return false; }
ReplaceAnswer UserFace::ask_replace(char*, size_t, int64_t, uint32_t) { return ReplaceAnswer::keep; }
bool UserFace::ask_write_retry(const char*) { return false; }
