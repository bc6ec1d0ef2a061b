#include "runtime/mask_match.h"

#include <cstring>

#include "runtime/name_compare.h"
#include "runtime/name_parts.h"
#include "runtime/safe_path.h"
#include "runtime/wildcard_match.h"
#include "platform/text.h"
#include "runtime/text_list.h"

namespace {
// Lengths of the folder parts, which end with their separator: comparing
// them in place keeps mask_matches free of buffers and of any length limit.
int folder_length(const char* path) { return static_cast<int>(name_part(path) - path); }

bool has_wildcards_in(const char* text, int length) {
  for (int i = 0; i < length; i++)
    if (text[i] == '*' || text[i] == '?') return true;
  return false;
}
}  // namespace

bool mask_matches(const char* mask, const char* name) {
  size_t mask_length = std::strlen(mask);
  size_t name_length = std::strlen(name);
  if (name_length >= mask_length && compare_nocase_n(name, mask, mask_length) == 0 &&
      (name[mask_length] == 0 || is_separator(name[mask_length])))
    return true;

  int name_folder = folder_length(name);
  int mask_folder = folder_length(mask);
  if (platform::compare_nocase(mask, -1, name, name_folder) == 0) return true;
  if (has_wildcards_in(mask, mask_folder)) return wildcard_match(mask, name);
  if (has_wildcards(mask)) {
    // The name part has wildcards: any folder at or below the mask's.
    int compared = name_folder < mask_folder ? name_folder : mask_folder;
    if (mask_folder > 0 && platform::compare_nocase(name, compared, mask, mask_folder) != 0) return false;
  } else if (platform::compare_nocase(mask, mask_folder, name, name_folder) != 0) {
    return false;
  }
  const char* name_name = name + name_folder;
  if (compare_nocase_n(name_name, "__jax_", 6) == 0) return false;
  return wildcard_match(mask + mask_folder, name_name);
}

bool list_matches(TextList& masks, const char* name) {
  const char* safe_name = strip_unsafe_prefix(name);
  masks.rewind();
  const char* mask = nullptr;
  while (masks.next_text(&mask, nullptr))
    if (mask_matches(strip_unsafe_prefix(mask), safe_name)) return true;
  return false;
}
