#include "archive/volume_name.h"

#include <cstring>

#include "runtime/name_compare.h"

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Writes text over name from position at on, within size bytes.
void put_text(char* name, size_t at, const char* text, size_t size) {
  size_t i = 0;
  for (; text[i] != 0 && at + i + 1 < size; i++) name[at + i] = text[i];
  if (at + i < size) name[at + i] = 0;
}

// Inserts c before position at, moving the rest up; the last character
// drops when the buffer is full.
void insert_char(char* name, size_t at, char c, size_t size) {
  size_t length = std::strlen(name);
  if (length + 1 >= size) length = size - 2;
  std::memmove(name + at + 1, name + at, length - at);
  name[at] = c;
  name[length + 1] = 0;
}

constexpr size_t kNoRoom = static_cast<size_t>(-1);

// Returns the position of the extension's dot, after making sure there is
// an extension other than an installer's; kNoRoom when the buffer cannot
// take one.
size_t normalise_extension(char* name, size_t size) {
  char* dot = extension_of(name);
  if (dot == nullptr) {
    const size_t at = std::strlen(name);
    if (at + 2 >= size) return kNoRoom;
    put_text(name, at, ".jax", size);
    return at;
  }
  if (dot[1] == 0 || compare_nocase(dot + 1, "exe") == 0 || compare_nocase(dot + 1, "sfx") == 0) {
    put_text(name, static_cast<size_t>(dot - name) + 1, "jax", size);
  }
  return static_cast<size_t>(dot - name);
}

void count_old_style(char* name, size_t dot, size_t size) {
  char* ext = name + dot;
  if (ext[1] != 0 && is_digit(ext[2]) && is_digit(ext[3])) {
    for (size_t p = 3;; p--) {
      if (p == 1) {
        ext[1] = ext[1] == '9' ? 'A' : static_cast<char>(ext[1] + 1);
        return;
      }
      if (ext[p] != '9') {
        ext[p]++;
        return;
      }
      ext[p] = '0';
    }
  }
  if (ext[1] == 0) return;  // only when the buffer had no room for "jax"
  put_text(name, dot + 2, "00", size);
}

void count_new_style(char* name, size_t size) {
  const size_t length = std::strlen(name);
  size_t d = length;
  while (d > 0 && !is_digit(name[d - 1])) d--;
  if (d == 0) {
    // No digit anywhere: whatever this gives is unlikely to exist, and the
    // switch goes on to the old-style name.
    if (length > 0) name[0] = static_cast<char>(name[0] + 1);
    return;
  }
  d--;
  // In name.part01of3.jax the volume number is the 01, not the 3: a digit
  // before the last run, within the same dot-separated piece and after the
  // name part's first dot, counts instead.
  const char* first_dot = std::strchr(name_part(name), '.');
  size_t run_start = d;
  while (run_start > 0 && is_digit(name[run_start - 1])) run_start--;
  for (size_t j = run_start; j > 0 && name[j - 1] != '.'; j--) {
    const char* at = name + j - 1;
    if (is_digit(*at) && first_dot != nullptr && at > first_dot) {
      d = j - 1;
      break;
    }
  }
  for (size_t p = d + 1;; p--) {
    if (p == 0 || !is_digit(name[p - 1])) {
      insert_char(name, p, '1', size);  // 9 -> 10, 99 -> 100
      return;
    }
    if (name[p - 1] != '9') {
      name[p - 1]++;
      return;
    }
    name[p - 1] = '0';
  }
}
}  // namespace

void next_volume_name(char* name, bool old_style, size_t size) {
  if (size < 2) return;
  const size_t dot = normalise_extension(name, size);
  if (dot == kNoRoom) return;
  if (old_style) {
    count_old_style(name, dot, size);
  } else {
    count_new_style(name, size);
  }
}
