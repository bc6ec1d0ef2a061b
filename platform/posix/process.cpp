#include "platform/process.h"

#include <signal.h>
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

size_t g_length = 0;

void put(char c) {
  if (g_length < sizeof(g_command_line) - 1) g_command_line[g_length++] = c;
}

// One argument as the Windows C run-time reads it back: in double quotes
// when it is empty or holds a blank or a double quote, with quotes inside
// escaped by a backslash and the backslashes before them (or before the
// closing quote) doubled.
void put_argument(const char* a) {
  if (*a != 0 && strpbrk(a, " \t\"") == nullptr) {
    while (*a) put(*a++);
    return;
  }
  put('"');
  for (;; a++) {
    size_t backslashes = 0;
    while (*a == '\\') {
      a++;
      backslashes++;
    }
    const bool before_quote = *a == 0 || *a == '"';
    for (size_t k = 0; k < (before_quote ? 2 * backslashes : backslashes); k++) put('\\');
    if (*a == 0) break;
    if (*a == '"') put('\\');
    put(*a);
  }
  put('"');
}

// Rebuilds the Windows-style command line from /proc/self/cmdline: the
// program path, always in double quotes so that nothing of it can be taken
// for the tail or a switch (a double quote inside it is dropped: the path is
// only skipped), then the arguments, each quoted as a Windows caller would
// quote it, separated by single spaces.
void build_command_line() {
  FILE* f = std::fopen("/proc/self/cmdline", "rb");
  if (!f) return;
  char raw[4096];
  size_t n = std::fread(raw, 1, sizeof(raw) - 1, f);
  std::fclose(f);
  raw[n] = 0;
  g_length = 0;
  put('"');
  for (const char* c = raw; *c; c++) {
    if (*c != '"') put(*c);
  }
  put('"');
  for (size_t i = strlen(raw) + 1; i < n; i += strlen(raw + i) + 1) {
    put(' ');
    put_argument(raw + i);
  }
  g_command_line[g_length] = 0;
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

bool set_environment(const char* name, const char* value) { return setenv(name, value, 1) == 0; }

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

namespace {
volatile sig_atomic_t g_cancel_requested = 0;

// Async-signal-safe: it only sets the flag.
void record_cancel(int) { g_cancel_requested = 1; }

void set_signal_action(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a call that blocks (an open, a read or a write that
  // waits) fails with EINTR instead of going on, the file layer does not
  // retry it once a cancel is pending, and the check after it ends the run.
  action.sa_flags = 0;
  sigaction(signal_number, &action, nullptr);
}
}  // namespace

void catch_cancel_signals() {
  set_signal_action(SIGINT, record_cancel);
  set_signal_action(SIGTERM, record_cancel);
  set_signal_action(SIGHUP, record_cancel);
  set_signal_action(SIGPIPE, SIG_IGN);
}

bool cancel_requested() { return g_cancel_requested != 0; }

namespace {
// Appends n bytes of text to out while they fit, keeping room for the
// terminator.
void append_cut(char* out, size_t size, size_t* used, const char* text, size_t n) {
  while (n-- > 0 && *used + 1 < size) out[(*used)++] = *text++;
}
}  // namespace

void expand_environment(const char* text, char* out, size_t size) {
  if (size == 0) return;
  size_t used = 0;
  while (*text && used + 1 < size) {
    const char* close = *text == '%' ? strchr(text + 1, '%') : nullptr;
    if (!close) {
      append_cut(out, size, &used, text, 1);
      text++;
      continue;
    }
    // The name between the two percent signs, looked up without copying
    // into a fixed buffer; an empty or unknown name keeps the reference.
    const size_t name_length = static_cast<size_t>(close - text - 1);
    const char* value = nullptr;
    if (name_length > 0) {
      for (char** entry = environ; *entry && !value; entry++)
        if (strncmp(*entry, text + 1, name_length) == 0 && (*entry)[name_length] == '=')
          value = *entry + name_length + 1;
    }
    if (value)
      append_cut(out, size, &used, value, strlen(value));
    else
      append_cut(out, size, &used, text, name_length + 2);
    text = close + 1;
  }
  out[used] = 0;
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
  // Line by line also into a pipe, so that a reader sees the progress as it
  // happens. A closed pipe makes this fail, quietly (SIGPIPE is ignored).
  std::fflush(stdout);
}

}  // namespace platform
