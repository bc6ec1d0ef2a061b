// Numbers as the replace prompt shows them: digits grouped by the user's
// thousands separator.
#include <windows.h>

#include "platform/prompts.h"
#include "platform/small_division.h"

namespace platform {
namespace {
char g_thousands_separator[2];
}

void format_number(int64_t value, char* out, size_t size) {
  if (size == 0) return;
  out[0] = 0;
  if (!g_thousands_separator[0]) {
    char separator[100];
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, separator, sizeof(separator)) > 0) {
      g_thousands_separator[0] = separator[0];
    }
  }
  // The plain decimal, from the last digit backwards.
  char digits[24];
  char* p = digits + sizeof(digits);
  *--p = 0;
  uint64_t rest = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    *--p = static_cast<char>('0' + divide_by_small(&rest, 10));
  } while (rest);
  if (value < 0) *--p = '-';
  NUMBERFMTA format = {};
  format.Grouping = 3;
  format.lpDecimalSep = const_cast<char*>(".");
  format.lpThousandSep = g_thousands_separator;
  format.NegativeOrder = 0;
  // Without a leading zero, some systems print zero itself as nothing.
  const int capacity = static_cast<int>(size < 64 ? size : 64);
  if (value == 0) {
    lstrcpynA(out, "0", capacity < 2 ? capacity : 2);
  } else if (GetNumberFormatA(LOCALE_USER_DEFAULT, 0, p, &format, out, capacity) == 0) {
    out[0] = 0;
  }
}
}  // namespace platform
