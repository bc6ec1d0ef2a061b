#include "extract/short_name_release.h"

#include "extract/extract_hooks.h"
#include "platform/text.h"
#include "runtime/bounded_copy.h"
#include "runtime/disk_file.h"
#include "runtime/file_operations.h"
#include "runtime/folder_scan.h"
#include "runtime/name_compare.h"
#include "runtime/name_parts.h"

namespace {

// A free name for the blocking file in its own folder: "rtmp0", "rtmp123",
// "rtmp246", ... below 10,000. False when all are taken.
bool find_free_temporary_name(const FoundEntry& entry, char* name, char16_t* wide) {
  copy_bounded(name, entry.path, kNameBufferSize);
  copy_bounded(wide, entry.wide_path, kNameBufferSize);
  char* part = name_part(name);
  char16_t* wide_part = wide[0] ? name_part_w(wide) : nullptr;
  for (int number = 0; number < 10000; number += 123) {
    char temporary[16];
    platform::format(temporary, "rtmp%d", number);
    copy_bounded(part, temporary, kNameBufferSize - static_cast<size_t>(part - name));
    char16_t temporary_wide[16];
    if (wide_part && platform::ansi_to_wide(temporary, temporary_wide, 16))
      copy_bounded(wide_part, temporary_wide, kNameBufferSize - static_cast<size_t>(wide_part - wide));
    if (!file_exists(name, wide)) return true;
  }
  return false;
}

}  // namespace

bool free_short_name(const char* name, const char16_t* wide) {
  FoundEntry entry;
  if (!find_entry(name, wide, &entry) || !entry.short_name[0]) return false;
  if (compare_nocase(name_part(entry.path), entry.short_name) == 0 ||
      compare_nocase(name_part(name), entry.short_name) != 0)
    return false;

  char temporary[kNameBufferSize];
  char16_t temporary_wide[kNameBufferSize];
  if (!find_free_temporary_name(entry, temporary, temporary_wide)) return false;
  const char16_t* long_wide = entry.wide_path[0] ? entry.wide_path : nullptr;
  if (!move_file(entry.path, long_wide, temporary, temporary_wide)) return false;
  // While the file is away, an empty file holds the requested name, so that
  // the file comes back under a short name of its own.
  DiskFile placeholder;
  placeholder.report_errors = false;
  const bool held = !file_exists(name, wide) && placeholder.create(name, wide);
  move_file(temporary, temporary_wide, entry.path, long_wide);
  if (held) placeholder.close_and_delete();
  return true;
}

void install_short_name_release() { extract_hooks().free_short_name = free_short_name; }
