#include "shell/delete_matching.h"

#include "platform/folder_removal.h"
#include "platform/files.h"
#include "platform/system_version.h"
#include "runtime/bounded_copy.h"
#include "runtime/byte_text.h"
#include "runtime/dbcs_table.h"
#include "runtime/file_operations.h"
#include "runtime/folder_scan.h"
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

// Moves the file that could not be deleted out of the way and, where the
// system keeps such a list, deletes it at the next start.
void move_aside(const FoundEntry& entry) {
  char moved[kNameBufferSize];
  char prefix[kNameBufferSize] = {};
  if (!append_bounded_text(prefix, sizeof(prefix), entry.path) ||
      !append_bounded_text(prefix, sizeof(prefix), "."))
    return;
  if (!free_numbered_name(prefix, ".tmp", moved, sizeof(moved))) return;
  if (move_file(entry.path, entry.wide_path, moved, nullptr) && platform::nt_major_version() != 0)
    platform::delete_at_restart(moved);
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
  // The mask is taken relative to the destination: the file layer then
  // reaches nothing through a link.
  FolderScan scan;
  scan.set_mask(mask);
  FoundEntry entry;
  while (scan.next_entry(&entry)) {
    clear_attributes(entry.path, entry.wide_path);
    if (entry.is_folder && platform::nt_major_version() != 4) {
      if (at_root && has_wildcards(mask)) return;
      platform::delete_tree(entry.path);
    }
    if (!file_exists(entry.path, entry.wide_path)) continue;
    if (delete_file(entry.path, entry.wide_path)) continue;
    move_aside(entry);
  }
}
