// Archived names against the safe-path rules, narrow and wide: whatever
// make_safe_relative_path accepts must name something strictly inside the
// destination, and strip_unsafe_prefix must stay within its buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/safe_path.h"

namespace {
template <class C>
bool is_sep(C c) {
  return c == '\\' || c == '/';
}

// Relative, and no component the platform could read as "." or "..": on
// Windows, which ignores trailing dots and blanks, none made only of dots
// and blanks; elsewhere none that is "." or "..".
template <class C>
bool is_folder_reference(const C* begin, const C* end) {
#ifdef _WIN32
  for (const C* q = begin; q < end; q++)
    if (*q != '.' && *q != ' ') return false;
  return true;
#else
  const long length = end - begin;
  return (length == 1 && begin[0] == '.') || (length == 2 && begin[0] == '.' && begin[1] == '.');
#endif
}

template <class C>
void check_inside(const C* path) {
  if (path[0] == 0 || is_sep(path[0]) || (path[1] == ':')) std::abort();
  const C* component = path;
  for (const C* p = path;; p++) {
    if (*p == 0 || is_sep(*p)) {
      if (p > component && is_folder_reference(component, p)) std::abort();
      if (*p == 0) break;
      component = p + 1;
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size >= kNameBufferSize) return 0;
  // Exact-sized copies, so a read past a terminator shows.
  std::vector<char> narrow_text(data, data + size);
  narrow_text.push_back(0);
  char* narrow = narrow_text.data();
  // Pairs of bytes as UTF-16 units, so wide names reach every unit value.
  std::vector<char16_t> wide_text;
  for (size_t i = 0; i + 1 < size; i += 2)
    wide_text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  wide_text.push_back(0);
  char16_t* wide = wide_text.data();

  char out[kNameBufferSize];
  char16_t out_wide[kNameBufferSize];
  if (make_safe_relative_path(narrow, nullptr, out, nullptr, sizeof(out))) check_inside(out);
  if (make_safe_relative_path(narrow, wide, out, out_wide, kNameBufferSize)) {
    check_inside(out);
    if (wide[0] != 0) check_inside(out_wide);
  }

  const char* kept = strip_unsafe_prefix(narrow);
  if (kept < narrow || kept > narrow + std::strlen(narrow)) std::abort();
  strip_unsafe_prefix(narrow, narrow);
  strip_unsafe_prefix_w(wide, wide);
  return 0;
}
