/*
 * Enumerates folder entries through the platform's find-first and find-next calls and turns each
 * raw result into a FoundEntry. FolderScan keeps the mask in both narrow and wide form, together
 * with the open search handle. set_mask must come first; next_entry then starts the search on its
 * first call, continues it afterwards and skips "." and "..". find_entry performs a one-shot
 * lookup of a single name without wildcards.
 */
#include "runtime/folder_scan.h"

#include "runtime/bounded_copy.h"
#include "platform/text.h"
#include "runtime/dbcs_table.h"

namespace {
using platform::FindResult;

// Length of the folder part of a mask: up to and including its last
// separator, or a leading drive letter and colon.
size_t folder_part(const char* mask) {
  size_t end = 0;
  for (const char* p = mask; *p; p = next_char(p))
    if (*p == '\\' || *p == '/') end = static_cast<size_t>(p - mask) + 1;
  // With no separator, a drive prefix still forms the folder part: "C:*.txt" gives length 2.
  if (end == 0 && mask[0] && mask[1] == ':') end = 2;
  return end;
}

size_t folder_part(const char16_t* mask) {
  size_t end = 0;
  for (size_t i = 0; mask[i]; i++)
    if (mask[i] == u'\\' || mask[i] == u'/') end = i + 1;
  if (end == 0 && mask[0] && mask[1] == u':') end = 2;
  return end;
}

template <typename Char>
void join(Char* out, const Char* mask, size_t folder_len, const Char* found) {
  size_t n = 0;
  // Copies at most kPathSize - 1 characters of the folder part, which leaves room for a
  // terminator; the found name is then bounded by what remains.
  for (; n < folder_len && n + 1 < platform::kPathSize; n++) out[n] = mask[n];
  copy_bounded(out + n, found, platform::kPathSize - n);
}

bool printable_ascii(const char16_t* text) {
  for (; *text; text++)
    if (*text < 32 || *text > 127) return false;
  return true;
}

bool printable_ascii(const char* text) {
  for (; *text; text++)
    if (static_cast<uint8_t>(*text) < 32 || static_cast<uint8_t>(*text) > 127) return false;
  return true;
}

void fill_entry(const char* mask, const char16_t* wide_mask, const platform::FindData& found,
                FoundEntry* entry) {
  bool all_ascii;
  // The path is built in the form the platform searched with and then converted to the other form;
  // a failed conversion leaves that form empty.
  if (platform::use_wide_names()) {
    join(entry->wide_path, wide_mask, folder_part(wide_mask), found.wide_name);
    if (!platform::wide_to_ansi(entry->wide_path, entry->path, sizeof(entry->path))) entry->path[0] = 0;
    all_ascii = printable_ascii(entry->wide_path);
  } else {
    join(entry->path, mask, folder_part(mask), found.name);
    if (!platform::ansi_to_wide(entry->path, entry->wide_path, platform::kPathSize)) entry->wide_path[0] = 0;
    all_ascii = printable_ascii(entry->path);
  }
  // A plain-ASCII path drops its wide form, so "docs\a.txt" keeps only path.
  if (all_ascii) entry->wide_path[0] = 0;
  entry->size = found.size;
  entry->attributes = found.attributes;
  copy_bounded(entry->short_name, found.short_name, sizeof(entry->short_name));
  entry->raw_times[0] = found.creation_time;
  entry->raw_times[1] = found.access_time;
  entry->raw_times[2] = found.write_time;
  entry->mtime.from_filetime(found.write_time);
  entry->ctime.from_filetime(found.creation_time);
  entry->atime.from_filetime(found.access_time);
  // The DOS time is taken from the local mtime, so it follows the local time zone rather than UTC.
  entry->dos_time = entry->mtime.to_dos_time();
  entry->is_folder = (found.attributes & platform::kAttrFolder) != 0;
}

// A search that found nothing is not an error; with wide names some
// systems say "no more files" for that.
bool first_failed(FindResult r) {
  // Only not_found, or no_more_files under wide names, counts as "nothing there" rather than as a
  // failure.
  return !(r == FindResult::not_found || (r == FindResult::no_more_files && platform::use_wide_names()));
}

bool is_dot_entry(const platform::FindData& found) {
  // Only the exact names "." and ".." match; "..foo" does not.
  return found.name[0] == '.' && (found.name[1] == 0 || (found.name[1] == '.' && found.name[2] == 0));
}
}  // namespace

FolderScan::~FolderScan() {
  if (search_.is_open()) platform::find_close(search_);
}

void FolderScan::set_mask(const char* mask) {
  copy_bounded(mask_, mask, sizeof(mask_));
  if (!platform::ansi_to_wide(mask_, wide_mask_, platform::kPathSize)) wide_mask_[0] = 0;
  first_ = true;
}

bool FolderScan::next_entry(FoundEntry* entry) {
  entry->error = false;
  // An empty mask, as when set_mask was never called, ends the scan without an error.
  if (!mask_[0]) return false;
  platform::FindData found;
  for (;;) {
    if (first_) {
      first_ = false;
      FindResult r = platform::find_first(mask_, wide_mask_, &search_, &found);
      if (r != FindResult::found) {
        entry->error = first_failed(r);
        return false;
      }
    } else {
      // Guards against continuing when no search handle is open.
      if (!search_.is_open()) return false;
      FindResult r = platform::find_next(search_, &found);
      if (r != FindResult::found) {
        // no_more_files is the normal end; any other result is reported as an error.
        entry->error = r != FindResult::no_more_files;
        return false;
      }
    }
    if (!is_dot_entry(found)) break;
  }
  fill_entry(mask_, wide_mask_, found, entry);
  return true;
}

bool find_entry(const char* name, const char16_t* wide, FoundEntry* entry) {
  entry->error = false;
  bool on_wide = !is_empty_text(wide);
  if (on_wide) {
    // Wildcards are checked in the form that will drive the search, so one lookup cannot match
    // many entries.
    for (const char16_t* p = wide; *p; p++)
      if (*p == u'*' || *p == u'?') return false;
  } else {
    for (const char* p = name; p && *p; p++)
      if (*p == '*' || *p == '?') return false;
  }
  char narrow[platform::kPathSize];
  char16_t wide_name[platform::kPathSize];
  copy_bounded(narrow, name, sizeof(narrow));
  if (on_wide)
    copy_bounded(wide_name, wide, platform::kPathSize);
  else if (!platform::ansi_to_wide(narrow, wide_name, platform::kPathSize))
    wide_name[0] = 0;

  platform::SearchHandle search;
  platform::FindData found;
  FindResult r = platform::find_first(narrow, wide_name, &search, &found);
  if (r != FindResult::found) {
    entry->error = first_failed(r);
    return false;
  }
  // Only the first match is used, so the handle is closed at once.
  platform::find_close(search);
  fill_entry(narrow, wide_name, found, entry);
  return true;
}
