/*
 * Splits narrow and wide paths into root, folder, name and extension, and turns slashes into
 * backslashes, never allocating. Narrow scans step with next_char, so a trail byte is never taken
 * for a separator, colon or dot; wide scans step by unit. folder_part, remove_name_part and
 * extension_of all start from name_part.
 */
#include "runtime/name_parts.h"

#include <cstring>

#include "runtime/name_compare.h"
#include "runtime/dbcs_table.h"

const char* name_part(const char* path) {
  const char* name = nullptr;
  // The last separator wins: "a\b/c" leaves name at "c".
  for (const char* p = path; *p != 0; p = next_char(p))
    if (is_separator(*p)) name = p + 1;
  if (name != nullptr) return name;
  // "C:name": the colon counts only after a single-byte first character,
  // since after a lead byte it would be a trail byte.
  if (path[0] != 0 && next_char(path) == path + 1 && path[1] == ':') return path + 2;
  return path;
}

const char16_t* name_part_w(const char16_t* path) {
  const char16_t* name = nullptr;
  for (const char16_t* p = path; *p != 0; p++)
    if (is_separator(*p)) name = p + 1;
  if (name != nullptr) return name;
  // Wide units have no trail bytes, so no single-byte check is needed before the colon.
  if (path[0] != 0 && path[1] == u':') return path + 2;
  return path;
}

void folder_part(const char* path, char* out, size_t out_size) {
  if (out_size == 0) return;
  size_t length = static_cast<size_t>(name_part(path) - path);
  // A folder part too long for out gives an empty out, not a cut one.
  if (length >= out_size) length = 0;
  std::memmove(out, path, length);
  out[length] = 0;
}

void remove_name_part(char* path) {
  char* name = name_part(path);
  size_t at = static_cast<size_t>(name - path);
  // The separator stays where it is the root itself: "\name", "C:\name".
  bool keeps_root = at <= 1 || (path[1] == ':' && at <= 3);
  // Traced: "dir\name" has at 4 and cuts at 3, giving "dir"; a bare "name" has at 0 and becomes
  // empty.
  if (!keeps_root) at--;
  path[at] = 0;
}

const char* last_char(const char* text) {
  const char* last = text;
  for (const char* p = text; *p != 0; p = next_char(p)) last = p;
  return last;
}

const char* extension_of(const char* path) {
  const char* dot = nullptr;
  // Starting at the name part skips dots in folders: "a.b\c" gives null, "x.tar.gz" gives ".gz".
  for (const char* p = name_part(path); *p != 0; p = next_char(p))
    if (*p == '.') dot = p;
  return dot;
}

bool has_extension(const char* path, const char* ext) {
  const char* dot = extension_of(path);
  return dot != nullptr && compare_nocase(dot + 1, ext) == 0;
}

bool has_wildcards(const char* narrow, const char16_t* wide) {
  // An empty wide text falls back to the narrow one.
  if (wide != nullptr && *wide != 0) {
    for (; *wide != 0; wide++)
      if (*wide == u'*' || *wide == u'?') return true;
    return false;
  }
  return narrow != nullptr && std::strpbrk(narrow, "*?") != nullptr;
}

bool is_drive_path(const char* path) {
  char c = path[0];
  return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && path[1] == ':';
}

namespace {
// The next backslash that is a character of its own, or null.
const char* next_backslash(const char* p) {
  for (; *p != 0; p = next_char(p))
    if (*p == '\\') return p;
  return nullptr;
}
}  // namespace

void path_root(const char* path, char* out, size_t out_size) {
  if (out_size == 0) return;
  out[0] = 0;
  size_t length = 0;
  if (is_drive_path(path)) {
    if (out_size < 4) return;
    out[0] = path[0];
    out[1] = ':';
    out[2] = '\\';
    out[3] = 0;
    return;
  }
  if (path[0] != '\\' || path[1] != '\\') return;
  const char* after_server = next_backslash(path + 2);
  if (after_server == nullptr) return;
  const char* after_share = next_backslash(after_server + 1);
  // For "\\srv\sh\x" after_share is the backslash after "sh", so length 9 keeps "\\srv\sh\".
  length = after_share != nullptr ? static_cast<size_t>(after_share + 1 - path) : std::strlen(path);
  if (length >= out_size) return;
  std::memcpy(out, path, length);
  out[length] = 0;
}

char* to_backslashes(char* path, char* out, size_t out_size) {
  if (out != nullptr && out != path) {
    if (out_size == 0) return out;
    size_t length = std::strlen(path);
    // A path too long for out leaves out empty and unconverted.
    if (length >= out_size) {
      out[0] = 0;
      return out;
    }
    std::memcpy(out, path, length + 1);
    path = out;
  }
  for (char* p = path; *p != 0; p = next_char(p))
    if (*p == '/') *p = '\\';
  return path;
}
