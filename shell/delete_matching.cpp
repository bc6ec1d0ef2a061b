#include "shell/delete_matching.h"

#include "platform/folder_removal.h"
#include "platform/files.h"
#include "platform/system_version.h"
#include "runtime/bounded_copy.h"
#include "runtime/byte_text.h"
#include "runtime/dbcs_table.h"
#include "runtime/file_operations.h"
#include "runtime/name_parts.h"
#include "shell/free_numbered_name.h"

namespace {
// A part of the mask made of two or more dots only: ".." and what Windows
// reads like it.
bool is_dots_part(const char* start, const char* end) {
  if (end - start < 2) return false;
  for (const char* p = start; p < end; p++)
    if (*p != '.') return false;
  return true;
}

// Moves the entry that could not be deleted out of the way, to the first
// free "name.<n>.tmp" beside it, and, where the system keeps such a list,
// deletes it at the next start.
platform::FolderForRemoval* g_looking_in = nullptr;

bool is_free(const char* name) { return !g_looking_in->holds(name); }

void move_aside(platform::FolderForRemoval& folder, const char* folder_path,
                const platform::FindData& entry) {
  char prefix[kNameBufferSize] = {};
  char moved[kNameBufferSize];
  if (!append_bounded_text(prefix, sizeof(prefix), entry.name) ||
      !append_bounded_text(prefix, sizeof(prefix), "."))
    return;
  g_looking_in = &folder;
  const bool found = free_numbered_name(prefix, ".tmp", moved, sizeof(moved), is_free);
  g_looking_in = nullptr;
  if (!found || !folder.rename(entry, moved) || platform::nt_major_version() == 0) return;
  char path[kNameBufferSize] = {};
  if (append_bounded_text(path, sizeof(path), folder_path) && append_bounded_text(path, sizeof(path), moved))
    platform::delete_at_restart(path);
}
}  // namespace

bool is_root_folder(const char* folder) {
  char root[kNameBufferSize];
  path_root(folder, root, sizeof(root));
  if (!*root || !is_separator(*last_char(root))) append_bounded_text(root, sizeof(root), "\\");
  return str_length(folder) < 4 || str_length(folder) <= str_length(root);
}

bool is_deletable_mask(const char* mask) {
  if (is_empty_text(mask) || is_separator(mask[0]) || str_find(mask, ':')) return false;
  char folder[kNameBufferSize];
  const char* start = mask;
  for (const char* p = mask;; p = next_char(p)) {
    if (*p && !is_separator(*p)) continue;
    if (is_dots_part(start, p)) return false;
    if (!*p) return true;
    // The folders on the way are plain folders of the destination.
    const size_t length = static_cast<size_t>(p - mask);
    if (length + 1 > sizeof(folder)) return false;
    mem_copy(folder, mask, static_cast<int>(length));
    folder[length] = 0;
    const uint32_t attributes = get_attributes(folder);
    if (!is_folder_attributes(attributes) || is_link_attributes(attributes)) return false;
    start = p + 1;
  }
}

void delete_matching(const char* mask) {
  if (!is_deletable_mask(mask)) return;
  char folder[kNameBufferSize];
  if (!platform::current_folder(folder, sizeof(folder))) return;
  const bool at_root = is_root_folder(folder);
  // The mask's folder is opened once, reached without passing through a
  // link, and everything below works through it: a folder swapped for a
  // link after the check above leads nowhere.
  char mask_folder[kNameBufferSize];
  folder_part(mask, mask_folder, sizeof(mask_folder));
  const char* pattern = name_part(mask);
  platform::FolderForRemoval place;
  if (!place.open(mask_folder)) return;
  platform::FindData entry;
  while (place.next_match(pattern, &entry)) {
    const bool is_folder = (entry.attributes & platform::kAttrFolder) != 0;
    if (is_folder && at_root && has_wildcards(mask)) return;
    // Windows NT 4 removes no folders this way; they are moved aside.
    if (!(is_folder && platform::nt_major_version() == 4) && place.remove(entry)) continue;
    if (!place.holds(entry.name)) continue;
    move_aside(place, mask_folder, entry);
  }
}
