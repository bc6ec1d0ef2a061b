#include "runtime/disk_file.h"

#include "runtime/bounded_copy.h"
#include "runtime/file_operations.h"
#include "runtime/local_time.h"
#include "runtime/open_file_table.h"
#include "runtime/position_guard.h"
#include "platform/text.h"
#include "runtime/error_reports.h"
#include "runtime/exit_status.h"

namespace {
// Reads of more than this from a pipe or console can fail where a smaller
// read succeeds; one retry with this size is made.
constexpr uint32_t kDeviceReadSize = 20000;
}  // namespace

DiskFile::~DiskFile() {
  if (handle_.is_open()) {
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
    if (ok || !open_file_table().closing_all()) open_file_table().remove(this);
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
  return delete_file(name, wide_name);
}

int32_t DiskFile::read(void* buffer, uint32_t count) {
  int32_t n = platform::read_file(handle_, buffer, count);
  if (n < 0 && count > kDeviceReadSize && is_device()) n = platform::read_file(handle_, buffer, kDeviceReadSize);
  if (n < 0 && report_errors) fatal_read_error(name);
  return n;
}

bool DiskFile::write(const void* buffer, uint32_t count) {
  if (count == 0) return true;
  for (;;) {
    uint32_t written = 0;
    if (platform::write_file(handle_, buffer, count, &written)) return true;
    if (!report_errors) return false;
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
