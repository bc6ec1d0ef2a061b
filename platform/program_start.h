#pragma once
#include <cstdint>

// Starting another program and waiting for it to end.
namespace platform {

// A started program; value -1 is "none" (also when the system handed the
// work to a program that was already running).
struct ProgramHandle {
  intptr_t value = -1;
  bool is_open() const { return value != -1; }
};

// Starts file with parameters (null or empty: none) in the current folder,
// with the current environment.
//
// Windows: the shell's action on the file, verb (null: the default action)
// with the window shown normally; with system_reports_errors the system
// tells the user itself why it failed.
//
// POSIX: an executable file (a name without a separator is looked up in
// PATH) is started directly, never through a shell; parameters are split at
// blanks, double quotes keeping blanks inside an argument together ("" is an
// empty argument, a backslash before a double quote makes it literal). Any
// other file is opened with "xdg-open file". A file that is a program by
// its content (ELF, or a "#!" script) is made executable first: extracted
// files carry no execute permission. verb and system_reports_errors play no
// part.
//
// True when the program was started; *program is then the program to wait
// for, or none.
bool start_program(const char* file, const char* parameters, const char* verb, bool system_reports_errors,
                   ProgramHandle* program);

// POSIX: a regular file the user may execute (a name without a separator is
// looked up in PATH), which start_program runs itself. Windows: false; the
// shell there knows a program by its file's extension, which callers test.
bool is_executable_file(const char* file);

// Waits up to max_ms until the program waits for input (has set up its
// window); nothing on POSIX.
void wait_until_idle(ProgramHandle program, uint32_t max_ms);

// Waits up to step_ms for the program to end; true when it has ended.
bool wait_for_program(ProgramHandle program, uint32_t step_ms);

// Waits until the program ends; true with its exit code in *exit_code (a
// POSIX program ended by a signal gives 128 plus the signal's number, as
// shells tell it). False when there is no program to wait for.
bool wait_for_exit_code(ProgramHandle program, int* exit_code);

// Removes one pending window message of the thread without handling it;
// nothing where the process has no windows.
void drop_one_window_message();

// Lets go of the handle; a program still running keeps running.
void close_program(ProgramHandle program);

}  // namespace platform
