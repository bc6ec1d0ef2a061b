#include "platform/process.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace platform {

void exit_process(int code) {
  std::fflush(nullptr);
  _exit(code & 0xFF);
}

namespace {
char g_command_line[4096];

// Rebuilds the Windows-style command line from /proc/self/cmdline: the
// program path, quoted when it holds a space, then the arguments as given,
// separated by single spaces.
void build_command_line() {
  FILE* f = std::fopen("/proc/self/cmdline", "rb");
  if (!f) return;
  char raw[4096];
  size_t n = std::fread(raw, 1, sizeof(raw) - 1, f);
  std::fclose(f);
  raw[n] = 0;
  size_t out = 0;
  size_t limit = sizeof(g_command_line) - 3;
  for (size_t i = 0, arg = 0; i < n && out < limit; arg++) {
    const char* a = raw + i;
    size_t len = strlen(a);
    if (arg > 0) g_command_line[out++] = ' ';
    bool quote = arg == 0 && strchr(a, ' ') != nullptr;
    if (quote) g_command_line[out++] = '"';
    for (size_t k = 0; k < len && out < limit; k++) g_command_line[out++] = a[k];
    if (quote && out < limit) g_command_line[out++] = '"';
    i += len + 1;
  }
  g_command_line[out] = 0;
}
}  // namespace

const char* command_line() {
  if (!g_command_line[0]) build_command_line();
  return g_command_line;
}

bool module_file_name(char* out, size_t size) {
  ssize_t n = readlink("/proc/self/exe", out, size - 1);
  if (n <= 0 || static_cast<size_t>(n) >= size - 1) {
    if (size) out[0] = 0;
    return false;
  }
  out[n] = 0;
  return true;
}

bool set_environment(const char* name, const char* value) {
  return setenv(name, value, 1) == 0;
}

bool take_environment(const char* name, char* out, size_t size) {
  bool found = get_environment(name, out, size);
  if (char* value = getenv(name)) {
    volatile char* p = value;
    while (*p) *p++ = 0;
  }
  unsetenv(name);
  return found;
}

bool get_environment(const char* name, char* out, size_t size) {
  if (size == 0) return false;
  out[0] = 0;
  const char* value = getenv(name);
  if (!value) return false;
  size_t n = strlen(value);
  if (n >= size) return false;
  memcpy(out, value, n + 1);
  return true;
}

uint32_t tick_count() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(ts.tv_sec * 1000u + ts.tv_nsec / 1000000);
}

void sleep_ms(uint32_t milliseconds) { usleep(milliseconds * 1000u); }

void write_diagnostic(const char* line) {
  std::fputs(line, stderr);
  std::fputc('\n', stderr);
}

void write_progress_line(const char* line) {
  std::fputs(line, stdout);
  std::fputc('\n', stdout);
}

}  // namespace platform
