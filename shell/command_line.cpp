#include "shell/command_line.h"

namespace {
// The program path ends at the first space. A slash ends it earlier where it
// starts a switch written against the program name, as in "setup.exe/s" or
// "C:\apps\setup.exe/s". A path written with slashes keeps them: a slash at
// the start, right after a drive colon or after a name of dots only makes
// every slash of the path part of it, so "/x/s", "C:/x/s" and "../s" stay
// whole paths.
const char* end_of_unquoted_path(const char* p) {
  bool slash_path = false;
  bool only_dots = true;
  for (; *p && *p != ' '; p++) {
    if (*p == '/') {
      if (only_dots || p[-1] == ':') slash_path = true;
      if (!slash_path) return p;
    }
    if (*p != '.') only_dots = false;
  }
  return p;
}
}  // namespace

void parse_command_line(const char* command_line, char* command_tail, int tail_size, int* silent_mode,
                        bool* silent_from_command_line) {
  command_tail[0] = 0;
  const char* p = command_line;
  if (*p == '"') {
    p++;
    while (*p && *p != '"') p++;
    if (!*p) return;  // no closing quote: no tail
  }
  p = end_of_unquoted_path(p);
  if (!*p) return;

  // A tail longer than the buffer is cut; only its start can hold the switch
  // and the setup program gets what fits.
  int n = 0;
  while (p[n] && n < tail_size - 1) {
    command_tail[n] = p[n];
    n++;
  }
  command_tail[n] = 0;

  int quotes = 0;
  bool seen_text = false;
  for (int i = 0; command_tail[i]; i++) {
    char c = command_tail[i];
    if (c != ' ') seen_text = true;
    if (c == '"') quotes++;
    if (quotes & 1) continue;
    bool switch_start = c == '/' || (c == '-' && (i == 0 || command_tail[i - 1] == ' '));
    if (!switch_start) continue;
    char letter = command_tail[i + 1];
    if ((letter == 's' || letter == 'S') && (command_tail[i + 2] == 0 || command_tail[i + 2] == ' ')) {
      *silent_mode = 1;
      *silent_from_command_line = true;
      return;
    }
  }
  if (!seen_text) command_tail[0] = 0;
}
