#include "tools/jaxpack/archive_writer.h"

#include "archive/block_format.h"
#include "crypt/crc32.h"
#include "tools/jaxpack/block_writer.h"

namespace jaxpack {
namespace {
constexpr size_t kCopyBuffer = 1 << 16;

void apply_entry(const EntryInfo& info, DataBlockFields& fields) {
  fields.attributes = info.attributes;
  fields.mtime = info.mtime;
  fields.extended_time = info.extended_time;
  if (info.extended_time) {
    fields.ctime = info.ctime;
    fields.atime = info.atime;
  } else {
    fields.mtime.add_second = false;
    fields.mtime.fraction = 0;
  }
}
}  // namespace

bool ArchiveWriter::fail(std::string message) {
  if (error_.empty()) error_ = std::move(message);
  return false;
}

bool ArchiveWriter::put(const std::vector<uint8_t>& bytes) {
  return sink_.write(bytes.data(), bytes.size()) || fail("cannot write the archive");
}

bool ArchiveWriter::check_name(const EntryInfo& info) {
  // Readers keep at most kNameCapacity - 1 characters of a name.
  if (info.name.empty()) return fail("empty name");
  if (info.name.size() >= kNameCapacity) return fail("name too long: " + to_utf8(info.name));
  return true;
}

bool ArchiveWriter::start() {
  MainBlockFields main;
  if (options_.solid) main.flags |= kMainSolid;
  if (options_.first_volume) main.flags |= kMainFirstVolume;
  main.encryption_version = options_.encryption_version;
  return put(std::vector<uint8_t>(kArchiveSignature, kArchiveSignature + kSignatureSize)) &&
         put(write_main_block(main));
}

bool ArchiveWriter::add_comment(const std::vector<uint8_t>& text, bool utf16) {
  return add_service(kServiceComment, text, {}, utf16 ? kCommentIsUtf16 : 0);
}

bool ArchiveWriter::add_service(const std::string& name, const std::vector<uint8_t>& data,
                                const std::vector<uint8_t>& sub_data, uint32_t sub_flags) {
  DataBlockFields fields;
  fields.type = kBlockService;
  fields.flags = kBlockHasData;
  fields.packed_size = fields.unpacked_size = data.size();
  fields.host_system = options_.host_system;
  fields.data_crc = ~crc32_update(0xFFFFFFFF, data.data(), static_cast<uint32_t>(data.size()));
  fields.attributes = sub_flags;
  fields.name.bytes.assign(name.begin(), name.end());
  fields.sub_data = sub_data;
  return put(write_data_block(fields)) && put(data);
}

bool ArchiveWriter::add_folder(const EntryInfo& info) {
  if (!check_name(info)) return false;
  DataBlockFields fields;
  fields.flags = kBlockHasData | kFileFolderMask;
  fields.host_system = options_.host_system;
  fields.unpack_version = 20;
  fields.name = encode_name_field(info.name, options_.name_form);
  apply_entry(info, fields);
  fields.attributes |= kAttributeFolder;
  return put(write_data_block(fields));
}

bool ArchiveWriter::add_file(const EntryInfo& info, DataSource& data) {
  if (!check_name(info)) return false;
  std::vector<uint8_t> buffer(kCopyBuffer);
  uint32_t crc = 0xFFFFFFFF;
  uint64_t size = 0;
  size_t got = 0;
  if (!data.rewind()) return fail("cannot read " + to_utf8(info.name));
  do {
    if (!data.read(buffer.data(), buffer.size(), got)) return fail("cannot read " + to_utf8(info.name));
    crc = crc32_update(crc, buffer.data(), static_cast<uint32_t>(got));
    size += got;
  } while (got > 0);

  DataBlockFields fields;
  fields.flags = kBlockHasData;
  if (options_.solid && files_written_) fields.flags |= kFileSolid;
  fields.packed_size = fields.unpacked_size = size;
  fields.host_system = options_.host_system;
  fields.data_crc = ~crc;
  fields.name = encode_name_field(info.name, options_.name_form);
  apply_entry(info, fields);
  if (!put(write_data_block(fields))) return false;
  files_written_ = true;

  // Copy exactly the bytes the header announced; a file that changed size
  // in between would otherwise shift every block after it.
  if (!data.rewind()) return fail("cannot read " + to_utf8(info.name));
  uint64_t left = size;
  while (left > 0) {
    const size_t want = left < buffer.size() ? static_cast<size_t>(left) : buffer.size();
    if (!data.read(buffer.data(), want, got)) return fail("cannot read " + to_utf8(info.name));
    if (got == 0) return fail("file shrank while being stored: " + to_utf8(info.name));
    if (!sink_.write(buffer.data(), got)) return fail("cannot write the archive");
    left -= got;
  }
  return true;
}

bool ArchiveWriter::finish() { return put(write_end_block({})); }

}  // namespace jaxpack
