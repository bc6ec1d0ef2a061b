/*
 * Creates one folder, or every folder along a path, and sets folder times. create_path walks the
 * name separator by separator and hands each prefix to create_prefix, which copies it into
 * terminated buffers and calls create_folder; prefixes that already exist simply fail.
 * set_folder_times converts LocalTime values to FILETIMEs and lifts a read-only bit around the
 * write.
 */
#include "runtime/folder_creation.h"

#include "runtime/bounded_copy.h"
#include "runtime/file_operations.h"
#include "runtime/local_time.h"
#include "platform/files.h"
#include "platform/text.h"
#include "runtime/dbcs_table.h"

namespace {
constexpr size_t kLimit = platform::kPathSize;

void create_prefix(const char* narrow, size_t narrow_len, const char16_t* wide, size_t wide_len) {
  char narrow_prefix[platform::kPathSize + 1];
  char16_t wide_prefix[platform::kPathSize];
  // Clamps the narrow length so that the terminator always fits in the buffer of kPathSize + 1.
  if (narrow_len >= sizeof(narrow_prefix)) narrow_len = sizeof(narrow_prefix) - 1;
  for (size_t i = 0; i < narrow_len; i++) narrow_prefix[i] = narrow[i];
  narrow_prefix[narrow_len] = 0;
  const char16_t* wide_arg = nullptr;
  if (wide) {
    // wide_len comes from create_path's index, which stays below kLimit, so the terminator at
    // wide_len still fits.
    for (size_t i = 0; i < wide_len; i++) wide_prefix[i] = wide[i];
    wide_prefix[wide_len] = 0;
    wide_arg = wide_prefix;
    // The narrow path ended before this point; its prefix comes from the wide one.
    if (narrow_len == 0 && !platform::wide_to_ansi(wide_prefix, narrow_prefix, sizeof(narrow_prefix)))
      narrow_prefix[0] = 0;
  }
  create_folder(narrow_prefix, wide_arg, 0);
}
}  // namespace

int create_folder(const char* name, const char16_t* wide, uint32_t attributes) {
  // Attributes are applied only after a successful creation, so an existing folder keeps its own.
  switch (platform::create_folder(name, wide)) {
    case platform::FolderResult::created:
      set_attributes(name, wide, attributes);
      return 0;
    case platform::FolderResult::parent_missing:
      return 2;
    default:
      return 1;
  }
}

void create_path(const char* name, const char16_t* wide, bool parents_only) {
  const char* narrow = name ? name : "";
  bool last_is_separator = false;
  if (!is_empty_text(wide)) {
    // The narrow path is walked in step so that each prefix exists in both
    // forms; a double-byte character is one step, like its one wide unit.
    const char* n = narrow;
    size_t i = 0;
    for (; i < kLimit && wide[i]; i++) {
      // At each backslash the prefix before it is created. Once the narrow walk has run out, 0 is
      // passed so that create_prefix derives the narrow form from the wide one. Example: wide
      // "a\b\c" creates "a" at i=1 and "a\b" at i=3.
      if (wide[i] == u'\\') create_prefix(narrow, *n ? static_cast<size_t>(n - narrow) : 0, wide, i);
      if (*n) n = next_char(n);
    }
    last_is_separator = i > 0 && (wide[i - 1] == u'\\' || wide[i - 1] == u'/');
  } else {
    const char* last = nullptr;
    for (const char* p = narrow; *p && static_cast<size_t>(p - narrow) < kLimit; p = next_char(p)) {
      if (*p == '\\') create_prefix(narrow, static_cast<size_t>(p - narrow), nullptr, 0);
      last = p;
    }
    last_is_separator = last && (*last == '\\' || *last == '/');
  }
  if (!parents_only && !last_is_separator) create_folder(narrow, wide, 0);
}

void set_folder_times(const char* name, const LocalTime* mtime, const LocalTime* ctime,
                      const LocalTime* atime) {
  if (!platform::can_open_folders()) return;
  uint64_t m = mtime ? mtime->value() : 0;
  uint64_t c = ctime ? ctime->value() : 0;
  uint64_t a = atime ? atime->value() : 0;
  // With all three absent or "no time" there is nothing to set, and the folder is never opened.
  if (!m && !c && !a) return;
  // A read-only target cannot be opened for writing; lift the bit meanwhile.
  uint32_t attributes = get_attributes(name);
  bool read_only = attributes != kNoAttributes && (attributes & 0x1) != 0;
  if (read_only) set_attributes(name, nullptr, 0);
  platform::FileHandle h = platform::open_for_times(name, nullptr);
  if (h.is_open()) {
    // Each zero time is passed as null, so that time stays as it is.
    platform::set_file_times(h, c ? &c : nullptr, a ? &a : nullptr, m ? &m : nullptr);
    platform::close_file(h);
  }
  // Restores the original attribute word, read-only bit included, even when the open failed.
  if (read_only) set_attributes(name, nullptr, attributes);
}
