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

void expand_environment(const char* text, char* out, size_t size) {
  if (size == 0) return;
  DWORD needed = ExpandEnvironmentStringsA(text, out, static_cast<DWORD>(size));
  if (needed != 0 && needed <= size) return;
  // Too long for out (or failed): expand into a block of the size asked for
  // and keep what fits; without one, the text itself, cut.
  char* whole = needed ? static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, needed)) : nullptr;
  const char* source = text;
  if (whole && ExpandEnvironmentStringsA(text, whole, needed) - 1 < needed) source = whole;
  size_t i = 0;
  for (; i + 1 < size && source[i]; i++) out[i] = source[i];
  out[i] = 0;
  if (whole) HeapFree(GetProcessHeap(), 0, whole);
}

uint32_t tick_count() { return GetTickCount(); }
void sleep_ms(uint32_t milliseconds) { Sleep(milliseconds); }
void write_diagnostic(const char* line) { OutputDebugStringA(line); }
void write_progress_line(const char*) {}
}  // namespace platform
