/*
 * Maps each file-layer failure to its message id and passes it to the installed user face. The
 * fatal variants then end the process through fatal_exit with their exit code.
 */
#include "runtime/error_reports.h"

#include "runtime/exit_status.h"
#include "runtime/message_ids.h"
#include "runtime/user_face.h"

void report_error(int message_id, const char* arg) { user_face().report_error(message_id, arg); }

void show_error_line(int message_id, const char* arg) { user_face().show_error_line(message_id, arg); }

void report_open_error(const char* name) { report_error(kMsgCannotOpen, name); }
void report_create_error(const char* name) { report_error(kMsgCannotCreate, name); }

bool ask_write_retry(const char* name) { return user_face().ask_write_retry(name); }

// Read, close and seek failures end with kExitFatal, a write failure with kExitWrite. set_code
// ranks each against the codes recorded before it.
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

// Shown as an error line rather than a report, with no name argument.
void fatal_out_of_memory() {
  show_error_line(kMsgOutOfMemory);
  fatal_exit(kExitMemory);
}
