#include "shell/command_line.h"

void parse_command_line(const char* command_line, char* command_tail, int tail_size,
                        int* silent_mode, bool* silent_from_command_line) {
  command_tail[0] = 0;
  const char* p = command_line;
  if (*p == '"') {
    p++;
    while (*p && *p != '"') p++;
    if (!*p) return;  // no closing quote: no tail
  }
  while (*p && *p != ' ' && *p != '/') p++;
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
