#include "extract/ntfs_extras.h"

#include "archive/archive_comment.h"
#include "archive/archive_reader.h"
#include "archive/block_format.h"
#include "extract/sfx_options.h"
#include "extract/ntfs_security_descriptor.h"
#include "extract/ntfs_stream_name.h"
#include "platform/security.h"
#include "platform/text.h"
#include "runtime/disk_file.h"
#include "runtime/error_reports.h"
#include "runtime/exit_status.h"
#include "runtime/file_operations.h"
#include "runtime/folder_scan.h"
#include "runtime/growable_array.h"
#include "runtime/wide_text.h"

namespace {
constexpr int kMsgSecurityNotSet = 996;  // no built-in text
constexpr uint32_t kReadOnly = 0x1;
constexpr int kPath = platform::kPathSize;

bool privileges_tried = false;
bool security_privilege = false;
}  // namespace

void enable_privileges() {
  if (privileges_tried) return;
  privileges_tried = true;
  security_privilege = platform::enable_privilege("SeSecurityPrivilege");
  // Lets an owner other than the user be set; whether it was granted shows
  // only in the result of setting the descriptor.
  platform::enable_privilege("SeRestorePrivilege");
}

void apply_ntfs_block(SfxOptions& options, ArchiveReader& reader, const char* name, const char16_t* wide) {
  if (!platform::has_ntfs_extras()) return;
  const ServiceBlock& block = reader.service_block;
  if (block.is_named(kServiceSecurity)) {
    if (options.restore_security) restore_security_data(reader, name, wide);
  } else if (block.is_named(kServiceStream)) {
    restore_stream(reader, name, wide);
  }
}

void restore_security_data(ArchiveReader& reader, const char* name, const char16_t* wide) {
  if (!platform::has_ntfs_extras()) return;
  ByteBuffer descriptor;
  if (!unpack_service_data(reader, &descriptor)) return;
  enable_privileges();
  uint32_t parts = platform::kOwnerSecurity | platform::kGroupSecurity | platform::kDaclSecurity;
  if (security_privilege) parts |= platform::kSaclSecurity;
  const bool fits =
      descriptor.length() > 0 && descriptor_fits(descriptor.data(), static_cast<size_t>(descriptor.length()));
  if (!fits || !platform::set_file_security(name, wide, parts, descriptor.data())) {
    report_error(kMsgSecurityNotSet, name);
    set_code(kExitWarning);
  }
}

void restore_stream(ArchiveReader& reader, const char* name, const char16_t* wide) {
  if (!platform::has_ntfs_extras()) return;
  char16_t path[kPath];
  path[0] = 0;
  if (wide && wide[0]) {
    wide_copy_n(path, wide, kPath - 1);
    path[kPath - 1] = 0;
  } else if (!platform::ansi_to_wide(name, path, kPath)) {
    path[0] = 0;
  }
  size_t length = static_cast<size_t>(wide_length(path));
  if (length == 1) {
    // "a:stream" would name drive a:.
    const char16_t c = path[0];
    path[0] = u'.';
    path[1] = u'\\';
    path[2] = c;
    path[3] = 0;
    length = 3;
  }

  const ByteBuffer& sub_data = reader.service_sub_data;
  const size_t sub_size = static_cast<size_t>(sub_data.length());
  const size_t units = stream_name_units(sub_size);
  // The file layer's names hold kPath - 1 units and a terminator.
  if (length + units >= static_cast<size_t>(kPath)) {
    set_code(kExitCrc);
    return;
  }
  char16_t* stream_name = path + length;
  if (!read_stream_name(sub_data.data(), sub_size, stream_name, kPath - length)) {
    set_code(kExitCrc);
    return;
  }
  char narrow[kPath];
  if (!platform::wide_to_ansi(path, narrow, sizeof(narrow))) narrow[0] = 0;
  // The name is the archive's: anything but a stream of this very file (a
  // separator, a drive, a second file name) is refused before the system
  // sees the path.
  if (!is_safe_stream_name(stream_name, units)) {
    report_create_error(narrow);
    set_code(kExitCreate);
    return;
  }

  FoundEntry entry;
  const bool found = find_entry(name, wide, &entry);
  const bool was_read_only = found && (entry.attributes & kReadOnly) != 0;
  if (was_read_only) set_attributes(name, wide, entry.attributes & ~kReadOnly);

  {
    DiskFile stream;
    if (stream.create_or_report(narrow, path)) {
      // A stream whose data fails its check stays open and goes with its
      // object.
      if (unpack_service_data(reader, nullptr, &stream)) stream.close();
    }
  }

  if (found) {
    // Writing a stream counts as writing the file.
    DiskFile file;
    if (file.open(name, wide, true, true)) {
      file.set_raw_times(&entry.raw_times[0], &entry.raw_times[1], &entry.raw_times[2]);
      file.close();
    }
  }
  if (was_read_only) set_attributes(name, wide, entry.attributes);
}
