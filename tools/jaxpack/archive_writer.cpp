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
constexpr size_t kStreamPiece = size_t{1} << 20;
// From this many bytes read, a packed stream longer than them is given up.
constexpr uint64_t kGiveUpCheck = 2 * kStreamPiece;
// A file this large gets the 64-bit size fields from the start.
constexpr uint64_t kLargeSizesFrom = 0xF0000000u;

// One block's data area as it comes, encrypted in whole AES blocks when
// there is an encryption (which has begun the block's data).
class DataAreaWriter {
 public:
  DataAreaWriter(ByteSink& sink, BlockEncryption* encryption) : sink_(sink), encryption_(encryption) {}
  bool write(const uint8_t* data, size_t size) {
    written_ += size;
    if (!encryption_) return sink_.write(data, size);
    pending_.insert(pending_.end(), data, data + size);
    const size_t whole = pending_.size() & ~size_t{15};
    if (whole == 0) return true;
    encryption_->encrypt_data(pending_.data(), whole);
    const bool ok = sink_.write(pending_.data(), whole);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(whole));
    return ok;
  }
  // Pads the last AES block.
  bool finish() {
    if (!encryption_ || pending_.empty()) return true;
    pending_.resize(16, 0);
    encryption_->encrypt_data(pending_.data(), pending_.size());
    return sink_.write(pending_.data(), pending_.size());
  }
  uint64_t written() const { return written_; }

 private:
  ByteSink& sink_;
  BlockEncryption* encryption_;
  std::vector<uint8_t> pending_;
  uint64_t written_ = 0;
};

// The extended time field holds what the DOS time cannot: an odd second, a
// fraction of a second, a creation or access time. Without them readers take
// the DOS time alone and come to the same time, so the field is left out.
bool adds_to_dos_time(const EntryInfo& info) {
  return info.mtime.add_second || fraction_byte_count(info.mtime.fraction) > 0 || info.ctime.present() ||
         info.atime.present();
}

void apply_entry(const EntryInfo& info, DataBlockFields& fields) {
  fields.attributes = info.attributes;
  fields.mtime = info.mtime;
  fields.extended_time = info.extended_time && adds_to_dos_time(info);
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
  data_bytes_ += fields.packed_size;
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
  std::vector<uint8_t> header = {
      0,  0, type, static_cast<uint8_t>(kBlockHasData & 0xFF), static_cast<uint8_t>(kBlockHasData >> 8),
      11, 0};
  for (int shift = 0; shift < 32; shift += 8) header.push_back(static_cast<uint8_t>(data.size() >> shift));
  const uint16_t crc = header_crc(header.data(), header.size());
  header[0] = static_cast<uint8_t>(crc);
  header[1] = static_cast<uint8_t>(crc >> 8);
  data_bytes_ += data.size();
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
  // A Unix folder says what it is in its mode's type bits.
  if (options_.host_system <= kHostLastDosAttributes) fields.attributes |= kAttributeFolder;
  if (options_.volumes) return put_to_volumes(fields, {}, false);
  return put_header(write_data_block(fields));
}

DataBlockFields ArchiveWriter::file_fields(const EntryInfo& info) const {
  DataBlockFields fields;
  fields.flags = kBlockHasData | info.extra_flags;
  if (options_.solid && files_written_) fields.flags |= kFileSolid;
  fields.force_large_sizes = info.force_large_sizes;
  fields.host_system = options_.host_system;
  if (info.raw_name) {
    fields.name.bytes = *info.raw_name;
  } else {
    fields.name = encode_name_field(info.name, options_.name_form);
  }
  apply_entry(info, fields);
  return fields;
}

void ArchiveWriter::set_method(DataBlockFields& fields, bool packed) const {
  fields.method = packed ? options_.packer->method() : kMethodStored;
  fields.unpack_version = packed ? options_.packed_unpack_version : DataBlockFields{}.unpack_version;
}

bool ArchiveWriter::begin_encryption(const EntryInfo& info, DataBlockFields& fields) {
  if (!encrypts_data()) return true;
  // The CRC stays that of the plain bytes: the reader checks what it
  // unpacks, and the padding is cut off by the unpacked size.
  fields.flags |= kFileEncrypted;
  fields.unpack_version = options_.encryption->stored_unpack_version();
  fields.salt.emplace();
  return options_.encryption->begin_data(fields.unpack_version, *fields.salt) ||
         fail("cannot encrypt " + to_utf8(info.name));
}

bool ArchiveWriter::read_piece(const EntryInfo& info, DataSource& data, uint8_t* buffer, size_t want,
                               size_t& filled) {
  filled = 0;
  size_t got = 0;
  do {
    if (!data.read(buffer + filled, want - filled, got)) return fail("cannot read " + to_utf8(info.name));
    filled += got;
  } while (got > 0 && filled < want);
  return true;
}

bool ArchiveWriter::check_unchanged(const EntryInfo& info, DataSource& data, uint64_t read) {
  // The archive holds the bytes read, whatever came after; the caller
  // learns that they may not be the file as it is now.
  uint8_t extra = 0;
  size_t got = 0;
  if (!data.read(&extra, 1, got)) return fail("cannot read " + to_utf8(info.name));
  last_file_changed_ = got > 0 || read != data.expected_size() || data.changed();
  return true;
}

bool ArchiveWriter::add_file(const EntryInfo& info, DataSource& data) {
  if (!check_name(info)) return false;
  last_file_changed_ = false;
  if (!data.rewind()) return fail("cannot read " + to_utf8(info.name));
  const uint64_t expected = data.expected_size();
  // Volumes take a block's data at once; anything else streams large
  // files, which the filters (they need the whole file) then skip.
  if (!options_.volumes && sink_.seekable() && expected > options_.whole_file_bytes) {
    return add_streamed_file(info, data, expected);
  }
  if (expected > SIZE_MAX / 2) return fail("file too large to hold: " + to_utf8(info.name));
  std::vector<uint8_t> plain(static_cast<size_t>(expected));
  size_t size = 0;
  if (!read_piece(info, data, plain.data(), plain.size(), size)) return false;
  plain.resize(size);
  if (!check_unchanged(info, data, size)) return false;
  const uint32_t crc = ~crc32_update(0xFFFFFFFF, plain.data(), static_cast<uint32_t>(plain.size()));

  // Empty files never reach the decoder, so they must not touch the
  // packer's state either. Within a solid run the next file may copy from
  // this one's bytes, which the decoder only has when it unpacked them:
  // the run is packed as a whole, even the files that grow alone (a tiny
  // file always does), and its later files can then copy from them.
  std::vector<uint8_t> packed;
  bool use_packed = false;
  if (options_.packer && size > 0) {
    packed = options_.packer->pack(plain.data(), plain.size(), options_.solid && packer_live_);
    use_packed = options_.solid || packed.size() < size;
    packer_live_ = use_packed;
  }
  DataBlockFields fields = file_fields(info);
  set_method(fields, use_packed);
  fields.unpacked_size = size;
  fields.packed_size = use_packed ? packed.size() : size;
  fields.data_crc = info.damage_data_crc ? crc ^ 1 : crc;
  if (!begin_encryption(info, fields)) return false;
  const bool encrypt = encrypts_data();
  if (encrypt) fields.packed_size = encrypted_size(fields.packed_size);
  std::vector<uint8_t>& stored = use_packed ? packed : plain;
  files_written_ = true;
  data_bytes_ += fields.packed_size;
  if (options_.volumes) return put_to_volumes(fields, std::move(stored), encrypt, info.damage_header_crc);
  std::vector<uint8_t> header = write_data_block(fields);
  if (info.damage_header_crc) header[0] ^= 0x01;
  return put_header(header) && put_data(stored, encrypt);
}

bool ArchiveWriter::add_streamed_file(const EntryInfo& info, DataSource& data, uint64_t expected) {
  const std::string name = to_utf8(info.name);
  DataBlockFields fields = file_fields(info);
  // The sizes are known only at the end; the header written first must take
  // as many bytes as the final one, and a packed stream of a file this
  // large may pass 4 GB.
  fields.force_large_sizes = fields.force_large_sizes || expected >= kLargeSizesFrom;
  fields.unpacked_size = fields.packed_size = expected;
  const uint64_t header_at = sink_.position();
  // A solid run is packed as a whole (see add_file); a file on its own
  // falls back to storing when packing does not pay.
  bool pack = options_.packer != nullptr;
  const bool must_pack = pack && options_.solid;
  std::vector<uint8_t> piece(kStreamPiece);
  std::vector<uint8_t> packed;
  for (;;) {
    set_method(fields, pack);
    if (!begin_encryption(info, fields)) return false;
    std::vector<uint8_t> header = write_data_block(fields);
    if (info.damage_header_crc) header[0] ^= 0x01;
    if (!put_header(header)) return false;
    const uint64_t header_size = sink_.position() - header_at;
    DataAreaWriter area(sink_, encrypts_data() ? options_.encryption : nullptr);
    if (pack) options_.packer->begin_file(options_.solid && packer_live_);
    uint32_t crc = 0xFFFFFFFF;
    uint64_t size = 0;
    bool gave_up = false;
    for (;;) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(piece.size(), expected - size));
      size_t got = 0;
      if (want > 0 && !read_piece(info, data, piece.data(), want, got)) return false;
      crc = crc32_update(crc, piece.data(), static_cast<uint32_t>(got));
      size += got;
      const bool last = got < want || size == expected;
      bool written = true;
      if (pack) {
        packed.clear();
        options_.packer->pack_part(piece.data(), got, last, packed);
        written = area.write(packed.data(), packed.size());
      } else {
        written = area.write(piece.data(), got);
      }
      if (!written) return fail("cannot write the archive");
      // Packing that clearly does not pay is given up early.
      if (pack && !must_pack && size >= kGiveUpCheck && area.written() > size) {
        gave_up = true;
        break;
      }
      if (last) break;
    }
    // A packed stream of no bytes would be left out by the decoder, which
    // skips empty files, and the packer's state would no longer be its.
    if (pack && size == 0) return fail(name + " became empty while it was packed");
    if (!gave_up && (!pack || must_pack || area.written() < size)) {
      if (!area.finish()) return fail("cannot write the archive");
      if (!check_unchanged(info, data, size)) return false;
      packer_live_ = pack;
      files_written_ = true;
      fields.unpacked_size = size;
      fields.packed_size = encrypts_data() ? encrypted_size(area.written()) : area.written();
      fields.data_crc = info.damage_data_crc ? ~crc ^ 1 : ~crc;
      data_bytes_ += fields.packed_size;
      return rewrite_header(header_at, header_size, fields, info.damage_header_crc);
    }
    // Store the file after all: the packer's state is lost to the decoder.
    pack = false;
    packer_live_ = false;
    if (!sink_.seek(header_at) || !data.rewind()) return fail("cannot store " + name + " after packing it");
  }
}

bool ArchiveWriter::rewrite_header(uint64_t at, uint64_t size, const DataBlockFields& fields,
                                   bool damage_crc) {
  const uint64_t end = sink_.position();
  std::vector<uint8_t> header = write_data_block(fields);
  if (damage_crc) header[0] ^= 0x01;
  if (!sink_.seek(at) || !put_header(header)) return fail("cannot write the archive");
  if (sink_.position() != at + size) return fail("a header changed its size while being completed");
  return sink_.seek(end) || fail("cannot write the archive");
}

bool ArchiveWriter::finish() {
  if (options_.volumes) return options_.volumes->finish() || fail(options_.volumes->error());
  // A file stored after packing it shorter than before left bytes behind
  // when it was the last.
  return put_header(write_end_block({})) && (sink_.truncate() || fail("cannot write the archive"));
}

}  // namespace jaxpack
