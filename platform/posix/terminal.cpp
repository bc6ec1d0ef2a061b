#include "platform/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/process.h"

namespace platform {

bool stdin_is_terminal() { return isatty(0) == 1; }
bool stdout_is_terminal() { return isatty(1) == 1; }

int terminal_width() {
  winsize size{};
  if (ioctl(1, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
  return size.ws_col;
}

void write_terminal(const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = write(1, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

namespace {
// One byte of standard input, waiting in short steps so that a cancel
// signal ends the wait even where a read would go on after it. 1: a byte,
// 0: end of input, -1: cancelled or failed.
int read_byte(char* c) {
  for (;;) {
    if (cancel_requested()) return -1;
    pollfd input{0, POLLIN, 0};
    const int ready = poll(&input, 1, 100);
    if (ready < 0 && errno != EINTR) return -1;
    if (ready <= 0) continue;
    const ssize_t n = read(0, c, 1);
    if (n == 1) return 1;
    if (n == 0) return 0;
    if (errno != EINTR && errno != EAGAIN) return -1;
  }
}
}  // namespace

bool read_terminal_line(const char* prompt, char* out, size_t size, bool echo) {
  termios saved{};
  const bool hide = !echo && tcgetattr(0, &saved) == 0;
  if (hide) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    tcsetattr(0, TCSANOW, &quiet);
  }
  write_terminal(prompt);
  size_t length = 0;
  int result = 0;
  char c = 0;
  while ((result = read_byte(&c)) == 1 && c != '\n') {
    if (c != '\r' && length + 1 < size) out[length++] = c;
  }
  out[length] = 0;
  if (hide) {
    tcsetattr(0, TCSANOW, &saved);
    // The line end typed was not echoed when the read was cancelled.
    if (result != 1) write_terminal("\n");
  }
  // A last line without its line end still counts.
  if (result == -1 || (result == 0 && length == 0)) {
    volatile char* p = out;
    for (size_t i = 0; i < length; i++) p[i] = 0;
    return false;
  }
  return true;
}

}  // namespace platform
