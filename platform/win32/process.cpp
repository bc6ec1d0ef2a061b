#include "platform/process.h"

#include <windows.h>

namespace platform {
void exit_process(int code) { ExitProcess(static_cast<UINT>(code)); }

const char* command_line() { return GetCommandLineA(); }

// A GUI program: no console signals reach it; the dialog's Cancel sets the
// run state instead.
void catch_cancel_signals() {}
bool cancel_requested() { return false; }

bool module_file_name(char* out, size_t size) {
  DWORD n = GetModuleFileNameA(nullptr, out, static_cast<DWORD>(size));
  if (n == 0 || n >= size) {
    if (size) out[0] = 0;
    return false;
  }
  return true;
}

bool set_environment(const char* name, const char* value) {
  return SetEnvironmentVariableA(name, value) != 0;
}

bool get_environment(const char* name, char* out, size_t size) {
  if (size == 0) return false;
  out[0] = 0;
  DWORD n = GetEnvironmentVariableA(name, out, static_cast<DWORD>(size));
  if (n == 0 || n >= size) {
    out[0] = 0;
    return false;
  }
  return true;
}

bool take_environment(const char* name, char* out, size_t size) {
  bool found = get_environment(name, out, size);
  SetEnvironmentVariableA(name, nullptr);
  return found;
}

uint32_t tick_count() { return GetTickCount(); }
void sleep_ms(uint32_t milliseconds) { Sleep(milliseconds); }
void write_diagnostic(const char* line) { OutputDebugStringA(line); }
void write_progress_line(const char*) {}
}  // namespace platform
