#include "runtime/error_reports.h"

#include "platform/process.h"
#include "runtime/exit_status.h"
#include "runtime/fatal_hooks.h"
#include "runtime/message_ids.h"
#include "runtime/message_line.h"

namespace {
// Until the shell installs its user interface, messages go to the platform's
// diagnostic output with the built-in texts, and write retries are refused.
void write_plain(int message_id, const char* arg) {
  char line[kMessageLineSize];
  if (format_message_line(message_id, arg, line)) platform::write_diagnostic(line);
}
}  // namespace

void report_error(int message_id, const char* arg) {
  if (auto hook = error_ui_hooks().report_error) return hook(message_id, arg);
  write_plain(message_id, arg);
}

void show_error_line(int message_id, const char* arg) {
  if (auto hook = error_ui_hooks().show_error_line) return hook(message_id, arg);
  write_plain(message_id, arg);
}

void report_open_error(const char* name) { report_error(kMsgCannotOpen, name); }
void report_create_error(const char* name) { report_error(kMsgCannotCreate, name); }

bool ask_write_retry(const char* name) {
  if (auto hook = error_ui_hooks().ask_write_retry) return hook(name);
  return false;
}

void fatal_read_error(const char* name) {
  report_error(kMsgReadError, name);
  fatal_exit(kExitFatal);
}

void fatal_write_error(const char* name) {
  report_error(kMsgWriteError, name);
  fatal_exit(kExitWrite);
}

void fatal_close_error() {
  report_error(kMsgCloseError);
  fatal_exit(kExitFatal);
}

void fatal_seek_error(const char* name) {
  report_error(kMsgSeekError, name);
  fatal_exit(kExitFatal);
}

void fatal_out_of_memory() {
  show_error_line(kMsgOutOfMemory);
  fatal_exit(kExitMemory);
}
