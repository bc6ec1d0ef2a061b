#include "shell/format_conversions.h"

#include "runtime/byte_text.h"

namespace {
// One conversion as far as the arguments are concerned.
struct Conversion {
  int stars = 0;        // "*" widths and precisions, each an int argument
  char length[4] = {};  // the length modifier as written ("l", "ll", "I64", ...)
  char kind = 0;        // the argument's kind; 0: the end of the text
  bool valid = true;
};

char kind_of(char letter) {
  switch (letter) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
      return 'd';
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      return 'f';
    case 'c':
    case 'C':
    case 's':
    case 'S':
    case 'p':
      return letter;
    default:
      return 0;  // "%n", "$" of a positional argument, anything unknown
  }
}

bool is_length_char(char c) {
  return c == 'h' || c == 'l' || c == 'L' || c == 'q' || c == 'j' || c == 'z' || c == 't' || c == 'w' ||
         c == 'I' || is_digit(c);
}

// The next conversion of the text at *pos, moving *pos past it.
Conversion next_conversion(const char*& pos) {
  Conversion conversion;
  for (;;) {
    while (*pos && *pos != '%') pos++;
    if (!*pos) return conversion;
    if (pos[1] != '%') break;
    pos += 2;
  }
  pos++;
  while (*pos == '-' || *pos == '+' || *pos == ' ' || *pos == '#' || *pos == '0' || *pos == '\'') pos++;
  for (int part = 0; part < 2; part++) {  // the width, then the precision after a dot
    if (part == 1) {
      if (*pos != '.') break;
      pos++;
    }
    if (*pos == '*') {
      conversion.stars++;
      pos++;
    } else {
      while (is_digit(*pos)) pos++;
    }
  }
  // Digits belong to a length modifier only after "I" ("I64", "I32").
  int n = 0;
  while (*pos && is_length_char(*pos) && (!is_digit(*pos) || (n > 0 && conversion.length[0] == 'I'))) {
    if (n == 3) {
      conversion.valid = false;
      break;
    }
    conversion.length[n++] = *pos++;
  }
  conversion.kind = kind_of(*pos);
  if (conversion.kind == 0) {
    conversion.valid = false;
    conversion.kind = 1;  // not the end of the text
  }
  if (*pos) pos++;
  return conversion;
}
}  // namespace

bool same_conversions(const char* a, const char* b) {
  for (;;) {
    const Conversion x = next_conversion(a);
    const Conversion y = next_conversion(b);
    if (!x.valid || !y.valid) return false;
    if (x.kind != y.kind || x.stars != y.stars || str_compare(x.length, y.length) != 0) return false;
    if (x.kind == 0) return true;
  }
}
