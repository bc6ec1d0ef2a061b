#include "runtime/safe_path.h"

#include <cstring>

#include "runtime/dbcs_table.h"

namespace {
// Narrow components are split the way the file system reads them, so the
// trail byte of a double-byte character never ends one; wide texts step by
// unit.
const char* step(const char* p) { return next_char(p); }
const char16_t* step(const char16_t* p) { return p + 1; }

template <class C>
size_t text_length(const C* s) {
  size_t n = 0;
  while (s[n] != 0) n++;
  return n;
}

template <class C>
const C* find_backslash(const C* p) {
  for (; *p != 0; p++)
    if (*p == '\\') return p;
  return nullptr;
}

// Offset of the part of path that strip_unsafe_prefix keeps. The scan is
// byte by byte: a trail byte that looks like a separator can only make it
// drop more.
template <class C>
size_t unsafe_prefix_length(const C* path) {
  size_t start = 0;
  for (size_t i = 0; path[i] != 0; i++) {
    if (is_separator(path[i]) && path[i + 1] == '.' && path[i + 2] == '.' && is_separator(path[i + 3]))
      start = i + 4;
  }
  for (;;) {
    const C* s = path + start;
    if (s[0] != 0 && s[1] == ':') s += 2;
    if (s[0] == '\\' && s[1] == '\\') {
      const C* server_end = find_backslash(s + 2);
      const C* share_end = server_end != nullptr ? find_backslash(server_end + 1) : nullptr;
      if (share_end != nullptr) s = share_end + 1;
    }
    const C* after_separator = nullptr;
    for (const C* p = s; is_separator(*p) || *p == '.'; p++)
      if (is_separator(*p)) after_separator = p + 1;
    if (after_separator != nullptr) s = after_separator;
    if (s == path + start) break;
    start = static_cast<size_t>(s - path);
  }
  const C* rest = path + start;
  // ".." alone is the parent folder; the loop above keeps it because no
  // separator follows.
  if (rest[0] == '.' && rest[1] == '.' && rest[2] == 0) start += 2;
  return start;
}

template <class C>
const C* strip(const C* path, C* out, size_t out_size) {
  const C* kept = path + unsafe_prefix_length(path);
  if (out == nullptr) return kept;
  if (out_size == 0) return out;
  size_t limit = out_size < static_cast<size_t>(kNameBufferSize) ? out_size : kNameBufferSize;
  size_t length = text_length(kept);
  if (length > limit - 1) length = limit - 1;
  std::memmove(out, kept, length * sizeof(C));
  out[length] = 0;
  return out;
}

// Windows opens a device, not a file, for CON, PRN, AUX, NUL, COM1..9,
// LPT1..9 (with the superscript digits too), CONIN$ and CONOUT$ in any
// folder, whatever extension or stream follows and whatever trailing dots
// and blanks the base carries: "dir\con.txt" is the console.
template <class C>
bool is_device(const C* begin, const C* end) {
  const C* base_end = begin;
  while (base_end < end && *base_end != '.' && *base_end != ':') base_end++;
  while (base_end > begin && base_end[-1] == ' ') base_end--;
  size_t length = static_cast<size_t>(base_end - begin);
  auto upper = [](C c) -> unsigned { return (c >= 'a' && c <= 'z') ? unsigned(c) - 32 : unsigned(c); };
  auto equals = [&](const char* word) {
    size_t n = std::strlen(word);
    if (n != length) return false;
    for (size_t i = 0; i < n; i++)
      if (upper(begin[i]) != static_cast<unsigned char>(word[i])) return false;
    return true;
  };
  if (equals("CON") || equals("PRN") || equals("AUX") || equals("NUL") || equals("CONIN$") ||
      equals("CONOUT$"))
    return true;
  if (length == 4) {
    unsigned a = upper(begin[0]), b = upper(begin[1]), c = upper(begin[2]);
    bool port = (a == 'C' && b == 'O' && c == 'M') || (a == 'L' && b == 'P' && c == 'T');
    unsigned digit = static_cast<unsigned>(begin[3]) & (sizeof(C) == 1 ? 0xFFu : 0xFFFFu);
    // Superscript one, two and three: U+00B9, U+00B2, U+00B3, the same bytes
    // in the Western ANSI code page.
    bool number = (digit >= '1' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
    if (port && number) return true;
  }
  return false;
}

enum class ComponentKind { kName, kEmpty, kCurrent, kParent };

#ifdef _WIN32
// Windows ignores trailing dots and blanks of a name, so ". " and " " are
// the current folder and ".. " or "..." may be the parent.
constexpr bool kTrailingDotsAndBlanksIgnored = true;
constexpr bool kDeviceNamesInEveryFolder = true;
#else
// POSIX reads only "." and ".." so; ".. ", "..." and " " are ordinary names.
constexpr bool kTrailingDotsAndBlanksIgnored = false;
constexpr bool kDeviceNamesInEveryFolder = false;
#endif

template <class C>
ComponentKind classify(const C* begin, const C* end) {
  if (begin == end) return ComponentKind::kEmpty;
  int dots = 0;
  for (const C* p = begin; p < end; p++) {
    if (*p == '.')
      dots++;
    else if (*p != ' ' || !kTrailingDotsAndBlanksIgnored)
      return ComponentKind::kName;
  }
  if (!kTrailingDotsAndBlanksIgnored && dots > 2) return ComponentKind::kName;
  return dots >= 2 ? ComponentKind::kParent : ComponentKind::kCurrent;
}

// Drops current-folder components and, like a parent reference in the
// middle of a path, everything up to and including a parent component.
// Works in place (the writer never passes the reader); true when anything
// went.
template <class C>
bool drop_dot_components(C* text) {
  C* write = text;
  const C* read = text;
  bool changed = false;
  while (*read != 0) {
    const C* end = read;
    while (*end != 0 && !is_separator(*end)) end = step(end);
    const C* next = *end != 0 ? end + 1 : end;
    switch (classify(read, end)) {
      case ComponentKind::kName:
      case ComponentKind::kEmpty:
        std::memmove(write, read, static_cast<size_t>(next - read) * sizeof(C));
        write += next - read;
        break;
      case ComponentKind::kCurrent:
        changed = true;
        break;
      case ComponentKind::kParent:
        changed = true;
        write = text;
        break;
    }
    read = next;
  }
  *write = 0;
  return changed;
}

template <class C>
bool has_device_component(const C* text) {
  for (const C* begin = text;;) {
    const C* end = begin;
    while (*end != 0 && !is_separator(*end)) end = step(end);
    if (is_device(begin, end)) return true;
    if (*end == 0) return false;
    begin = end + 1;
  }
}

// Dropping a component can bring a drive, a leading separator or a UNC
// prefix to the front ("x\.. \C:\y"), so the prefix rule runs again until
// nothing changes. Each round that changes something shortens the text.
template <class C>
bool make_safe(const C* name, C* out, size_t out_size) {
  size_t length = text_length(name);
  if (length >= out_size) return false;
  std::memmove(out, name, (length + 1) * sizeof(C));
  do {
    size_t prefix = unsafe_prefix_length(out);
    std::memmove(out, out + prefix, (text_length(out + prefix) + 1) * sizeof(C));
  } while (drop_dot_components(out));
  // Data written to a device would leave the destination (and a file the
  // user expects would silently not exist), so such names are refused.
  if (kDeviceNamesInEveryFolder && has_device_component(out)) return false;
  return out[0] != 0;
}
}  // namespace

bool is_device_name(const char* component) {
  return is_device(component, component + std::strlen(component));
}

const char* strip_unsafe_prefix(const char* path, char* out, size_t out_size) {
  return strip(path, out, out_size);
}

const char16_t* strip_unsafe_prefix_w(const char16_t* path, char16_t* out, size_t out_size) {
  return strip(path, out, out_size);
}

bool make_safe_relative_path(const char* narrow, const char16_t* wide, char* out, char16_t* out_wide,
                             size_t out_size) {
  if (out_size == 0) return false;
  bool has_wide = wide != nullptr && wide[0] != 0;
  if (out_wide != nullptr) out_wide[0] = 0;
  if (!make_safe(narrow, out, out_size)) {
    out[0] = 0;
    return false;
  }
  if (!has_wide || out_wide == nullptr) return true;
  if (!make_safe(wide, out_wide, out_size)) {
    out[0] = 0;
    out_wide[0] = 0;
    return false;
  }
  return true;
}
