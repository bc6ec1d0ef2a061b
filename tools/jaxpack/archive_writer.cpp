#include "tools/jaxpack/archive_writer.h"

#include <algorithm>
#include <cstdint>

#include "archive/block_format.h"
#include "archive/header_crc.h"
#include "crypt/crc32.h"
#include "tools/jaxpack/block_writer.h"
#include "tools/jaxpack/volume_writer.h"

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
  // With volumes every block goes through the volume writer, which alone
  // knows where a volume ends.
  if (options_.volumes) return fail("a block the volume writer does not place");
  return sink_.write(bytes.data(), bytes.size()) || fail("cannot write the archive");
}

bool ArchiveWriter::put_header(const std::vector<uint8_t>& header) {
  if (!encrypts_headers()) return put(header);
  std::vector<uint8_t> sealed;
  if (!options_.encryption->seal_header(header, sealed)) return fail("cannot encrypt a header");
  return put(sealed);
}

bool ArchiveWriter::put_data(const std::vector<uint8_t>& data, bool encrypt) {
  if (!encrypt) return put(data);
  std::vector<uint8_t> padded(data);
  padded.resize(encrypted_size(data.size()), 0);
  options_.encryption->encrypt_data(padded.data(), padded.size());
  return put(padded);
}

bool ArchiveWriter::check_name(const EntryInfo& info) {
  if (info.raw_name) return !info.raw_name->empty() || fail("empty name");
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
  if (encrypts_headers()) main.flags |= kMainEncryptedHeaders;
  if (options_.volumes) return options_.volumes->start(main) || fail(options_.volumes->error());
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
  // With encrypted headers nothing of the archive is left in the clear, the
  // comment included; with file data encryption alone the comment stays
  // plain, as the installer shows it before anyone has typed a password.
  const bool encrypt = encrypts_headers();
  if (encrypt) {
    fields.flags |= kFileEncrypted;
    fields.unpack_version = options_.encryption->stored_unpack_version();
    fields.packed_size = encrypted_size(data.size());
    fields.salt.emplace();
    if (!options_.encryption->begin_data(fields.unpack_version, *fields.salt)) {
      return fail("cannot encrypt " + name);
    }
  }
  // A service block stays whole in one volume: the comment is read before
  // any volume could be switched to.
  if (options_.volumes) return put_to_volumes(fields, data, encrypt, false, true);
  return put_header(write_data_block(fields)) && put_data(data, encrypt);
}

bool ArchiveWriter::put_to_volumes(const DataBlockFields& fields, std::vector<uint8_t> data, bool encrypt,
                                   bool damage_header_crc, bool whole) {
  if (encrypt) {
    data.resize(encrypted_size(data.size()), 0);
    options_.encryption->encrypt_data(data.data(), data.size());
  }
  const bool put = whole ? options_.volumes->put_block(write_data_block(fields), data)
                         : options_.volumes->put_data_block(fields, data, damage_header_crc);
  return put || fail(options_.volumes->error());
}

bool ArchiveWriter::add_unknown_block(uint8_t type, const std::vector<uint8_t>& data) {
  // Readers of unknown kinds take only the common header and the data size.
  std::vector<uint8_t> header = {0, 0, type, static_cast<uint8_t>(kBlockHasData & 0xFF),
                                 static_cast<uint8_t>(kBlockHasData >> 8), 11, 0};
  for (int shift = 0; shift < 32; shift += 8) header.push_back(static_cast<uint8_t>(data.size() >> shift));
  const uint16_t crc = header_crc(header.data(), header.size());
  header[0] = static_cast<uint8_t>(crc);
  header[1] = static_cast<uint8_t>(crc >> 8);
  if (options_.volumes) return options_.volumes->put_block(header, data) || fail(options_.volumes->error());
  return put_header(header) && put(data);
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
  if (options_.volumes) return put_to_volumes(fields, {}, false);
  return put_header(write_data_block(fields));
}

bool ArchiveWriter::pack_file(const EntryInfo& info, DataSource& data, uint64_t size,
                              std::vector<uint8_t>& packed, bool& use_packed) {
  use_packed = false;
  // Empty files never reach the decoder, so they must not touch the
  // packer's state either.
  if (!options_.packer || size == 0) return true;
  if (size > SIZE_MAX / 2) return fail("file too large to pack: " + to_utf8(info.name));
  std::vector<uint8_t> plain(static_cast<size_t>(size));
  if (!data.rewind()) return fail("cannot read " + to_utf8(info.name));
  size_t filled = 0, got = 0;
  while (filled < plain.size()) {
    if (!data.read(plain.data() + filled, plain.size() - filled, got)) return fail("cannot read " + to_utf8(info.name));
    if (got == 0) return fail("file shrank while being packed: " + to_utf8(info.name));
    filled += got;
  }
  const bool continue_solid = options_.solid && packer_live_;
  packed = options_.packer->pack(plain.data(), plain.size(), continue_solid);
  // Within a solid run the next file may copy from this one's bytes, which
  // the decoder only has when it unpacked them: once packing has begun every
  // later file stays packed, even the few that grow.
  use_packed = continue_solid || packed.size() < size;
  packer_live_ = use_packed;
  return true;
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

  std::vector<uint8_t> packed;
  bool use_packed = false;
  if (!pack_file(info, data, size, packed, use_packed)) return false;

  DataBlockFields fields;
  fields.flags = kBlockHasData | info.extra_flags;
  if (options_.solid && files_written_) fields.flags |= kFileSolid;
  fields.packed_size = fields.unpacked_size = size;
  if (use_packed) {
    fields.method = options_.packer->method();
    fields.unpack_version = options_.packed_unpack_version;
    fields.packed_size = packed.size();
  }
  fields.force_large_sizes = info.force_large_sizes;
  fields.host_system = options_.host_system;
  fields.data_crc = info.damage_data_crc ? ~crc ^ 1 : ~crc;
  if (info.raw_name) {
    fields.name.bytes = *info.raw_name;
  } else {
    fields.name = encode_name_field(info.name, options_.name_form);
  }
  apply_entry(info, fields);
  const bool encrypt = encrypts_data();
  if (encrypt) {
    // The CRC stays that of the plain bytes: the reader checks what it
    // unpacks, and the padding is cut off by the unpacked size.
    fields.flags |= kFileEncrypted;
    fields.unpack_version = options_.encryption->stored_unpack_version();
    fields.packed_size = encrypted_size(fields.packed_size);
    fields.salt.emplace();
    if (!options_.encryption->begin_data(fields.unpack_version, *fields.salt)) {
      return fail("cannot encrypt " + to_utf8(info.name));
    }
  }
  if (options_.volumes) {
    if (!use_packed && !read_exactly(info, data, size, packed)) return false;
    files_written_ = true;
    return put_to_volumes(fields, std::move(packed), encrypt, info.damage_header_crc);
  }
  std::vector<uint8_t> header = write_data_block(fields);
  if (info.damage_header_crc) header[0] ^= 0x01;
  if (!put_header(header)) return false;
  files_written_ = true;
  if (use_packed) return put_data(packed, encrypt);

  // Copy exactly the bytes the header announced; a file that changed size
  // in between would otherwise shift every block after it. The buffer is
  // filled completely before it is written, so that only the last piece
  // needs padding to whole AES blocks.
  if (!data.rewind()) return fail("cannot read " + to_utf8(info.name));
  uint64_t left = size;
  while (left > 0) {
    const size_t want = left < buffer.size() ? static_cast<size_t>(left) : buffer.size();
    size_t filled = 0;
    while (filled < want) {
      if (!data.read(buffer.data() + filled, want - filled, got)) return fail("cannot read " + to_utf8(info.name));
      if (got == 0) return fail("file shrank while being stored: " + to_utf8(info.name));
      filled += got;
    }
    left -= filled;
    size_t out = filled;
    if (encrypt) {
      out = static_cast<size_t>(encrypted_size(filled));
      std::fill(buffer.begin() + filled, buffer.begin() + out, uint8_t{0});
      options_.encryption->encrypt_data(buffer.data(), out);
    }
    if (!sink_.write(buffer.data(), out)) return fail("cannot write the archive");
  }
  return true;
}

bool ArchiveWriter::finish() {
  if (options_.volumes) return options_.volumes->finish() || fail(options_.volumes->error());
  return put_header(write_end_block({}));
}

bool ArchiveWriter::read_exactly(const EntryInfo& info, DataSource& data, uint64_t size,
                                 std::vector<uint8_t>& out) {
  if (size > SIZE_MAX / 2) return fail("file too large for a volume set: " + to_utf8(info.name));
  out.resize(static_cast<size_t>(size));
  if (!data.rewind()) return fail("cannot read " + to_utf8(info.name));
  size_t filled = 0, got = 0;
  while (filled < out.size()) {
    if (!data.read(out.data() + filled, out.size() - filled, got)) return fail("cannot read " + to_utf8(info.name));
    if (got == 0) return fail("file shrank while being stored: " + to_utf8(info.name));
    filled += got;
  }
  return true;
}

}  // namespace jaxpack
