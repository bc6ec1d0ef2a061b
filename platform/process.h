#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {
// Ends the process at once with the given code.
[[noreturn]] void exit_process(int code);
// The command line as one text: the program path followed by the arguments,
// as the Windows loader hands it over. POSIX builds it from the arguments,
// with the program path always in double quotes.
const char* command_line();
// Full path of the running module file; false when it does not fit.
bool module_file_name(char* out, size_t size);
bool set_environment(const char* name, const char* value);
// Copies the value of an environment variable into out; false, with out
// empty, when it is not set or does not fit in size bytes.
bool get_environment(const char* name, char* out, size_t size);
// Like get_environment, then overwrites the stored value and removes the
// variable, so that a secret passed this way is neither left in memory nor
// inherited by programs started later.
bool take_environment(const char* name, char* out, size_t size);
uint32_t tick_count();
void sleep_ms(uint32_t milliseconds);

// From here on the signals that stop a console program (interrupt,
// termination, hang-up) only record a cancel request, which the run's
// cancellation check then turns into the user-break exit, deleting what was
// half written. Such a signal also ends a call of the file layer that
// waits (it fails, and is not retried once a cancel is pending). A closed
// pipe no longer ends the process (writing to it just fails). Nothing on
// Windows: the module is a GUI program with no console to close or press
// Ctrl-C in, and its window's Cancel does this.
void catch_cancel_signals();
// True once such a signal arrived.
bool cancel_requested();
}  // namespace platform

namespace platform {
// A line for whoever watches the process when no window shows it: standard
// error on POSIX, the debugger output on Windows.
void write_diagnostic(const char* line);
// A plain progress line on standard output where the process has one (a
// console run on POSIX); nothing on Windows, where the module has no console.
void write_progress_line(const char* line);
}  // namespace platform

namespace platform {
// Replaces every %NAME% of text by the value of the environment variable
// NAME (matched as the platform matches variable names: case-blind on
// Windows, exactly elsewhere); a name that is not set stays as written, percent signs included, and
// a percent sign without a closing one is kept as it stands. The result goes
// into out (size bytes, at least 1), cut to fit and always terminated.
void expand_environment(const char* text, char* out, size_t size);
}  // namespace platform
