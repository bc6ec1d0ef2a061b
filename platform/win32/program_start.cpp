/*
 * Starts a program or document through the shell and tracks the started process through a
 * ProgramHandle, whose value is -1 when no process handle came back. The wait functions then poll
 * or block on that handle, and close_program releases it.
 */
#include "platform/program_start.h"

#include <windows.h>
#include <shellapi.h>

namespace platform {

bool start_program(const char* file, const char* parameters, const char* verb, bool system_reports_errors,
                   ProgramHandle* program) {
  program->value = -1;
  SHELLEXECUTEINFOA info;
  ZeroMemory(&info, sizeof(info));
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_CONNECTNETDRV | SEE_MASK_FLAG_DDEWAIT;
  if (!system_reports_errors) info.fMask |= SEE_MASK_FLAG_NO_UI;
  info.lpVerb = verb;
  info.lpFile = file;
  info.lpParameters = parameters && *parameters ? parameters : nullptr;
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExA(&info)) return false;
  // A document handed to a program that is already running can return no process handle; value
  // then stays -1 even though the call succeeded.
  if (info.hProcess) program->value = reinterpret_cast<intptr_t>(info.hProcess);
  return true;
}

bool is_executable_file(const char*) { return false; }

void wait_until_idle(ProgramHandle program, uint32_t max_ms) {
  if (program.is_open()) WaitForInputIdle(reinterpret_cast<HANDLE>(program.value), max_ms);
}

bool wait_for_program(ProgramHandle program, uint32_t step_ms) {
  if (!program.is_open()) return true;
  // Returns true once the process has ended or the wait failed, and false only when step_ms passed
  // while it was still running.
  return WaitForSingleObject(reinterpret_cast<HANDLE>(program.value), step_ms) != WAIT_TIMEOUT;
}

bool wait_for_exit_code(ProgramHandle program, int* exit_code) {
  if (!program.is_open()) return false;
  const HANDLE process = reinterpret_cast<HANDLE>(program.value);
  DWORD code = 0;
  if (WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0 || !GetExitCodeProcess(process, &code))
    return false;
  *exit_code = static_cast<int>(code);
  return true;
}

void drop_one_window_message() {
  MSG message;
  PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
}

void close_program(ProgramHandle program) {
  if (program.is_open()) CloseHandle(reinterpret_cast<HANDLE>(program.value));
}

}  // namespace platform
