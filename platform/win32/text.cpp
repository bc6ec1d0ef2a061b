#include "platform/text.h"

#include <windows.h>

#include <cstring>

namespace platform {
namespace {
// The count CompareStringA gets: -1 stays "up to the terminator", and an
// explicit count is cut at the terminator so that comparing a prefix of one
// name's length never reads past the end of a shorter name.
int counted_length(const char* s, int n) {
  if (n < 0) return -1;
  int length = 0;
  while (length < n && s[length] != 0) length++;
  return length;
}
}  // namespace

bool ansi_is_multibyte() {
  CPINFO info;
  return GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 1;
}

bool is_lead_byte(uint8_t c) { return IsDBCSLeadByte(c) != 0; }

// A size of 0 would turn either call into a size query that "succeeds"
// without writing anything, hence the explicit check.
bool wide_to_ansi(const char16_t* wide, char* out, int out_size) {
  if (out_size <= 0) return false;
  return WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(wide), -1, out, out_size, nullptr,
                             nullptr) != 0;
}

bool ansi_to_wide(const char* text, char16_t* out, int out_units) {
  if (out_units <= 0) return false;
  return MultiByteToWideChar(CP_ACP, 0, text, -1, reinterpret_cast<wchar_t*>(out), out_units) != 0;
}

bool is_valid_ansi(const char* text) {
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0) != 0;
}

// The Windows OEM and ANSI forms have the same length, so both conversions
// work in place; the result is cut to dst_size and always terminated.
void oem_to_ansi(const char* src, char* dst, int dst_size) {
  if (dst_size <= 0) return;
  DWORD length = static_cast<DWORD>(counted_length(src, dst_size - 1));
  if (length > 0) OemToCharBuffA(src, dst, length);
  dst[length] = 0;
}

void ansi_to_oem(const char* src, char* dst, int dst_size) {
  if (dst_size <= 0) return;
  DWORD length = static_cast<DWORD>(counted_length(src, dst_size - 1));
  if (length > 0) CharToOemBuffA(src, dst, length);
  dst[length] = 0;
}

int compare_nocase(const char* a, int na, const char* b, int nb) {
  const int result = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE | SORT_STRINGSORT, a,
                                    counted_length(a, na), b, counted_length(b, nb));
  // 0 is the call's failure; it must not read as "equal".
  if (result == 0) return -1;
  return result - 2;
}

uint8_t char_upper(uint8_t c) {
  if (c == 0) return 0;
  // With a zero high word CharUpperA converts the single character it holds.
  return static_cast<uint8_t>(
      reinterpret_cast<uintptr_t>(CharUpperA(reinterpret_cast<LPSTR>(static_cast<uintptr_t>(c)))));
}
}  // namespace platform
