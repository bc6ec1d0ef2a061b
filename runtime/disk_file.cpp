#include "runtime/disk_file.h"

#include "runtime/bounded_copy.h"
#include "runtime/file_operations.h"
#include "runtime/local_time.h"
#include "runtime/name_parts.h"
#include "runtime/open_file_table.h"
#include "runtime/position_guard.h"
#include "platform/process.h"
#include "platform/text.h"
#include "runtime/error_reports.h"
#include "runtime/exit_status.h"

namespace {
// Reads of more than this from a pipe or console can fail where a smaller
// read succeeds; one retry with this size is made.
constexpr uint32_t kDeviceReadSize = 20000;

// A call that failed because a cancel signal interrupted it ends the run as
// cancelled, not as a failure of the file.
void end_if_cancelled() {
  if (platform::cancel_requested()) fatal_exit(kExitUserBreak);
}

// Temporary names taken by other files are passed over; this many at most.
constexpr uint32_t kTempNameTries = 1000;

// The number of the next temporary name tried, in every folder.
uint32_t g_next_temp_number = 0;

// The name part of a temporary file: a hidden ".jax<number>.tmp".
size_t temp_leaf(uint32_t number, char* out) {
  char digits[10];
  size_t count = 0;
  do digits[count++] = static_cast<char>('0' + number % 10);
  while ((number /= 10) != 0);
  size_t n = 0;
  for (const char* p = ".jax"; *p; p++) out[n++] = *p;
  while (count > 0) out[n++] = digits[--count];
  for (const char* p = ".tmp"; *p; p++) out[n++] = *p;
  out[n] = 0;
  return n;
}

// The folder part of path (up to its name part) followed by leaf, into out
// (kPathSize units); an empty path gives an empty out.
template <typename Char>
bool beside(const Char* path, const Char* name, const char* leaf, size_t leaf_length, Char* out) {
  out[0] = 0;
  if (is_empty_text(path)) return true;
  const size_t folder = static_cast<size_t>(name - path);
  if (folder + leaf_length >= static_cast<size_t>(platform::kPathSize)) return false;
  for (size_t i = 0; i < folder; i++) out[i] = path[i];
  for (size_t i = 0; i <= leaf_length; i++) out[folder + i] = static_cast<Char>(leaf[i]);
  return true;
}

// A name temp_leaf makes: ".jax", 1 to 10 digits, ".tmp", in this case.
bool is_temp_leaf(const char* leaf) {
  for (const char* p = ".jax"; *p; p++)
    if (*leaf++ != *p) return false;
  size_t digits = 0;
  while (*leaf >= '0' && *leaf <= '9') leaf++, digits++;
  if (digits == 0 || digits > 10) return false;
  for (const char* p = ".tmp"; *p; p++)
    if (*leaf++ != *p) return false;
  return *leaf == 0;
}

template <typename Char>
bool same_text(const Char* a, const Char* b) {
  while (*a != 0 && *a == *b) a++, b++;
  return *a == *b;
}

size_t text_length(const char* text) {
  size_t n = 0;
  while (text[n] != 0) n++;
  return n;
}

// The folder last cleared of stale temporary files, by its mask.
char g_cleared_mask[platform::kPathSize];
char16_t g_cleared_wide_mask[platform::kPathSize];

// A run that was killed while it wrote a named temporary file leaves it
// behind; the next run that writes into that folder deletes it (once per
// folder as long as it stays in it). Only regular files of the exact name
// pattern go, no link and nothing another run still holds open.
void remove_stale_temporaries(const char* narrow, const char16_t* wide) {
  static const char kMask[] = ".jax*.tmp";
  const size_t mask_length = sizeof(kMask) - 1;
  char mask[platform::kPathSize];
  char16_t wide_mask[platform::kPathSize];
  if (!beside(narrow, narrow ? name_part(narrow) : nullptr, kMask, mask_length, mask) ||
      !beside(wide, wide ? name_part_w(wide) : nullptr, kMask, mask_length, wide_mask))
    return;
  if (same_text(mask, g_cleared_mask) && same_text(wide_mask, g_cleared_wide_mask)) return;
  copy_bounded(g_cleared_mask, mask, platform::kPathSize);
  copy_bounded(g_cleared_wide_mask, wide_mask, platform::kPathSize);
  platform::SearchHandle search;
  platform::FindData found;
  platform::FindResult result = platform::find_first(mask, wide_mask, &search, &found);
  for (; result == platform::FindResult::found; result = platform::find_next(search, &found)) {
    if (!is_temp_leaf(found.name) ||
        (found.attributes & (platform::kAttrFolder | platform::kAttrReparsePoint)) != 0)
      continue;
    char path[platform::kPathSize];
    char16_t wide_path[platform::kPathSize];
    const size_t leaf_length = text_length(found.name);
    if (beside(narrow, narrow ? name_part(narrow) : nullptr, found.name, leaf_length, path) &&
        beside(wide, wide ? name_part_w(wide) : nullptr, found.name, leaf_length, wide_path))
      platform::delete_unused_file(path, wide_path);
  }
  if (search.is_open()) platform::find_close(search);
}
}  // namespace

DiskFile::~DiskFile() {
  if (handle_.is_open() || staged_) {
    if (created)
      close_and_delete();
    else
      close();
  }
  // A failed close during close_all_files leaves the file registered; the
  // table must never outlive the object it points to.
  open_file_table().remove(this);
}

void DiskFile::adopt(platform::FileHandle handle, const char* narrow, const char16_t* wide) {
  handle_ = handle;
  // The narrow name is what messages show; when only the wide one is known
  // it is converted. The wide name is kept as given: deleting a half-written
  // file must reach it even when its name has no ANSI form.
  if (!is_empty_text(narrow))
    copy_bounded(name, narrow, sizeof(name));
  else if (is_empty_text(wide) || !platform::wide_to_ansi(wide, name, sizeof(name)))
    name[0] = 0;
  copy_bounded(wide_name, wide, platform::kPathSize);
  if (!open_file_table().contains(this)) open_file_table().add(this);
}

bool DiskFile::open(const char* narrow, const char16_t* wide, bool for_writing, bool allow_other_writers) {
  created = false;
  platform::FileHandle h = platform::open_file(narrow, wide, for_writing, share_write || allow_other_writers);
  if (!h.is_open()) return false;
  adopt(h, narrow, wide);
  return true;
}

bool DiskFile::open_or_report(const char* narrow, const char16_t* wide) {
  if (open(narrow, wide)) return true;
  end_if_cancelled();
  report_open_error(narrow);
  return false;
}

bool DiskFile::create(const char* narrow, const char16_t* wide) {
  platform::FileHandle h = platform::create_file(narrow, wide);
  if (!h.is_open()) return false;
  created = true;
  adopt(h, narrow, wide);
  return true;
}

bool DiskFile::make_temp_name(const char* narrow, const char16_t* wide, uint32_t number) {
  char leaf[24];
  const size_t leaf_length = temp_leaf(number, leaf);
  return beside(narrow, narrow ? name_part(narrow) : nullptr, leaf, leaf_length, temp_name_) &&
         beside(wide, wide ? name_part_w(wide) : nullptr, leaf, leaf_length, temp_wide_);
}

bool DiskFile::make_staged(const char* narrow, const char16_t* wide, const char* link_target) {
  for (uint32_t tries = 0; tries < kTempNameTries; tries++) {
    if (!make_temp_name(narrow, wide, g_next_temp_number++)) return false;
    if (link_target) {
      if (platform::create_link(temp_name_, temp_wide_, link_target)) return true;
    } else {
      platform::FileHandle h = platform::create_new_file(temp_name_, temp_wide_);
      if (h.is_open()) {
        created = true;
        staged_ = true;
        adopt(h, narrow, wide);
        return true;
      }
    }
    // Only a name that another file holds is worth another try.
    if (!file_exists(temp_name_, temp_wide_)) return false;
  }
  return false;
}

bool DiskFile::create_staged(const char* narrow, const char16_t* wide) {
  // Unnamed where the system can: a run killed while writing leaves nothing.
  platform::FileHandle h = platform::create_unnamed_file(narrow, wide);
  if (h.is_open()) {
    created = true;
    staged_ = true;
    unnamed_ = true;
    temp_name_[0] = 0;
    temp_wide_[0] = 0;
    adopt(h, narrow, wide);
    return true;
  }
  remove_stale_temporaries(narrow, wide);
  return make_staged(narrow, wide, nullptr);
}

bool DiskFile::link_temp_name() {
  for (uint32_t tries = 0; tries < kTempNameTries; tries++) {
    if (!make_temp_name(name, wide_name, g_next_temp_number++)) return false;
    if (platform::link_unnamed_file(handle_, temp_name_, temp_wide_)) {
      unnamed_ = false;
      return true;
    }
    if (!file_exists(temp_name_, temp_wide_)) return false;
  }
  return false;
}

bool DiskFile::create_link(const char* narrow, const char16_t* wide, const char* target) {
  if (!make_staged(narrow, wide, target)) return false;
  if (platform::replace_file(temp_name_, temp_wide_, narrow, wide)) return true;
  delete_file(temp_name_, temp_wide_);
  return false;
}

bool DiskFile::commit(uint32_t attributes, uint32_t unix_mode) {
  if (!staged_) return false;
  // An unnamed file gets its temporary name first and then goes the way of
  // a named one; closed unnamed it is lost.
  if (unnamed_ && (!handle_.is_open() || !link_temp_name())) {
    close_and_delete();
    return false;
  }
  close();
  if (unix_mode == 0 || !platform::set_unix_mode(temp_name_, temp_wide_, unix_mode))
    ::set_attributes(temp_name_, temp_wide_, attributes);
  if (!platform::replace_file(temp_name_, temp_wide_, name, wide_name)) {
    delete_temp_file();
    return false;
  }
  staged_ = false;
  created = false;
  open_file_table().remove(this);
  return true;
}

bool DiskFile::delete_temp_file() {
  staged_ = false;
  open_file_table().remove(this);
  if (unnamed_) {
    // Closed, it is gone; there is no name to delete.
    unnamed_ = false;
    return true;
  }
  clear_attributes(temp_name_, temp_wide_);  // Windows deletes no read-only file
  return delete_file(temp_name_, temp_wide_);
}

bool DiskFile::create_or_report(const char* narrow, const char16_t* wide) {
  if (create(narrow, wide)) return true;
  set_code(kExitCreate);
  report_create_error(narrow);
  return false;
}

bool DiskFile::close() {
  bool ok = true;
  if (handle_.is_open()) {
    ok = platform::close_file(handle_);
    // A file still under its temporary name stays registered, so that a
    // fatal exit deletes it.
    if ((ok || !open_file_table().closing_all()) && !staged_) open_file_table().remove(this);
    handle_ = platform::FileHandle{};
    if (!ok && report_errors) {
      close_count++;
      fatal_close_error();
    }
  }
  close_count++;
  return ok;
}

bool DiskFile::close_and_delete() {
  if (handle_.is_open()) close();
  if (staged_) return delete_temp_file();
  return delete_file(name, wide_name);
}

int32_t DiskFile::read(void* buffer, uint32_t count) {
  int32_t n = platform::read_file(handle_, buffer, count);
  if (n < 0 && count > kDeviceReadSize && is_device())
    n = platform::read_file(handle_, buffer, kDeviceReadSize);
  if (n < 0 && report_errors) {
    end_if_cancelled();
    fatal_read_error(name);
  }
  return n;
}

bool DiskFile::write(const void* buffer, uint32_t count) {
  if (count == 0) return true;
  for (;;) {
    uint32_t written = 0;
    if (platform::write_file(handle_, buffer, count, &written)) return true;
    if (!report_errors) return false;
    end_if_cancelled();
    if (!ask_write_retry(name)) fatal_write_error(name);
    // The whole buffer goes again, so what the failed call managed to write
    // must be stepped over backwards first or it would appear twice.
    if (written > 0 && written < count) seek_or_report(SeekOrigin::current, -static_cast<int64_t>(written));
  }
}

bool DiskFile::seek(SeekOrigin origin, int64_t offset) {
  if (!handle_.is_open()) return true;
  if (offset < 0 && origin != SeekOrigin::begin) {
    int64_t base = origin == SeekOrigin::current ? tell() : file_size();
    offset += base;
    origin = SeekOrigin::begin;
  }
  return platform::seek_file(handle_, offset, origin);
}

bool DiskFile::seek_or_report(SeekOrigin origin, int64_t offset) {
  if (seek(origin, offset)) return true;
  if (report_errors) fatal_seek_error(name);
  return false;
}

int64_t DiskFile::tell() {
  int64_t pos = platform::tell_file(handle_);
  if (pos < 0 && report_errors) fatal_seek_error(name);
  return pos;
}

int64_t DiskFile::file_size() {
  // One call for a file on disk; anything else is measured by seeking.
  if (handle_.is_open()) {
    const int64_t length = platform::file_length(handle_);
    if (length >= 0) return length;
  }
  PositionGuard guard(*this);
  seek_or_report(SeekOrigin::end, 0);
  return tell();
}

void DiskFile::presize(int64_t length) {
  if (!seek(SeekOrigin::begin, length)) return;
  set_end();
  seek_or_report(SeekOrigin::begin, 0);
}

bool DiskFile::set_end() { return platform::set_file_end(handle_); }

uint8_t DiskFile::read_byte() {
  uint8_t byte = 0;
  return read(&byte, 1) == 1 ? byte : 0;
}

void DiskFile::set_times(const LocalTime* mtime, const LocalTime* ctime, const LocalTime* atime) {
  // A time that names no valid date converts to 0 and is left alone, like an
  // absent one, rather than setting the file to 1601.
  uint64_t m = mtime ? mtime->value() : 0;
  uint64_t c = ctime ? ctime->value() : 0;
  uint64_t a = atime ? atime->value() : 0;
  set_raw_times(c ? &c : nullptr, a ? &a : nullptr, m ? &m : nullptr);
}

bool DiskFile::set_raw_times(const uint64_t* creation, const uint64_t* access, const uint64_t* write) {
  if (!creation && !access && !write) return true;
  return platform::set_file_times(handle_, creation, access, write);
}

bool DiskFile::set_attributes(uint32_t attributes) { return ::set_attributes(name, wide_name, attributes); }

bool DiskFile::is_device() { return platform::is_device(handle_); }
