/*
 * Resolves the password an archive command needs, from the switch's text, the JAXPACK_PASSWORD
 * variable or the controlling terminal, then checks it and wipes it again on every check that
 * fails after a password was obtained, except the empty one. resolve_password picks the source;
 * ask opens the terminal and, when confirm is set, asks a second time through ask_without_echo.
 * ask_without_echo switches echo off, reads one line byte by byte and puts the saved terminal
 * settings back before it returns.
 */
#include "tools/jaxpack/password_input.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "crypt/secure_wipe.h"
#include "platform/text.h"

namespace jaxpack {
namespace {

// Reads one line from the terminal with echo switched off.
bool ask_without_echo(int tty, const char* prompt, std::string& answer) {
  // The settings are saved first so that the restore at the end puts back exactly what the user
  // had.
  termios saved{};
  if (tcgetattr(tty, &saved) != 0) return false;
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // With echo off the Enter key would not move the cursor; ECHONL echoes the newline alone, so
  // later output starts on a new line.
  quiet.c_lflag |= ECHONL;
  // TCSAFLUSH also throws away input typed before the prompt, so it cannot end up in the password.
  if (tcsetattr(tty, TCSAFLUSH, &quiet) != 0) return false;
  (void)!write(tty, prompt, std::char_traits<char>::length(prompt));
  answer.clear();
  char c = 0;
  bool ok = false;
  // End of input or a read error before a newline leaves ok false; the partial answer is then
  // wiped by the caller.
  while (read(tty, &c, 1) == 1) {
    if (c == '\n' || c == '\r') {
      ok = true;
      break;
    }
    answer.push_back(c);
  }
  // The last byte read is overwritten so the final character does not stay behind in c.
  c = 0;
  tcsetattr(tty, TCSAFLUSH, &saved);
  return ok;
}

bool ask(bool confirm, std::string& password) {
  const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (tty < 0) {
    std::fputs("jaxpack: no terminal to ask for the password; set JAXPACK_PASSWORD\n", stderr);
    return false;
  }
  bool ok = ask_without_echo(tty, "Password: ", password);
  if (ok && confirm) {
    std::string again;
    ok = ask_without_echo(tty, "Password again: ", again);
    // The second answer is wiped whether or not it matched.
    if (ok && again != password) {
      std::fputs("jaxpack: the passwords differ\n", stderr);
      ok = false;
    }
    secure_wipe(again.data(), again.size());
  }
  close(tty);
  return ok;
}

// Wipes a password that cannot be used; always false.
bool discard(std::string& password) {
  secure_wipe(password.data(), password.size());
  password.clear();
  return false;
}

}  // namespace

bool resolve_password(const PasswordSwitch& request, bool confirm, std::string& password) {
  password.clear();
  if (!request.ask) {
    password = request.text;
  } else if (const char* from_environment = std::getenv("JAXPACK_PASSWORD")) {
    password = from_environment;
  } else if (!ask(confirm, password)) {
    return discard(password);
  }
  if (password.empty()) {
    std::fputs("jaxpack: empty password\n", stderr);
    return false;
  }
  if (password.size() > kMaxPasswordLength) {
    std::fprintf(stderr, "jaxpack: the password is longer than %zu bytes\n", kMaxPasswordLength);
    return discard(password);
  }
  // Each byte that is no UTF-8 would become the same replacement character
  // in the key, so that different passwords would open the same archive.
  if (!platform::is_valid_ansi(password.c_str())) {
    std::fputs("jaxpack: the password is not valid UTF-8\n", stderr);
    return discard(password);
  }
  return true;
}

}  // namespace jaxpack
