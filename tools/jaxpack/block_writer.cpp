/*
 * Serialises the three block header kinds. Each writer function fills a HeaderBuilder with the
 * fixed little-endian fields, then the optional fields its flags announce, and finish() patches in
 * the header size and CRC. write_data_block serves files, folders and service blocks alike. It
 * derives the large-size, Unicode-name, salt and extended-time flags from its fields before
 * writing any byte, so the flags and the bytes after them agree. fraction_byte_count feeds both
 * the extended-time group bits and the number of fraction bytes written.
 */
#include "tools/jaxpack/block_writer.h"

#include "archive/extended_time.h"
#include "archive/header_crc.h"

namespace jaxpack {
namespace {

class HeaderBuilder {
 public:
  // The first seven bytes sit at fixed offsets: CRC at 0 and 1, type at 2, flags at 3 and 4, size
  // at 5 and 6. finish() patches them by those offsets.
  HeaderBuilder(uint8_t type, uint16_t flags) {
    u16(0);  // CRC, filled in by finish()
    u8(type);
    u16(flags);
    u16(0);  // size, filled in by finish()
  }

  void u8(uint8_t v) { bytes_.push_back(v); }
  // Little-endian: 0x1234 goes out as 0x34, then 0x12.
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
  }
  void append(const uint8_t* p, size_t n) { bytes_.insert(bytes_.end(), p, p + n); }
  void append(const std::vector<uint8_t>& v) { append(v.data(), v.size()); }
  size_t size() const { return bytes_.size(); }

  // crc_length: how many bytes the CRC covers (all when 0).
  std::vector<uint8_t> finish(size_t crc_length = 0) {
    // The size bytes are set before the CRC is computed, so a CRC that covers them covers the
    // final size.
    const size_t size = bytes_.size();
    bytes_[5] = static_cast<uint8_t>(size);
    bytes_[6] = static_cast<uint8_t>(size >> 8);
    const uint16_t crc = header_crc(bytes_.data(), crc_length ? crc_length : size);
    bytes_[0] = static_cast<uint8_t>(crc);
    bytes_[1] = static_cast<uint8_t>(crc >> 8);
    // Moves the bytes out, so a builder can be finished only once.
    return std::move(bytes_);
  }

 private:
  std::vector<uint8_t> bytes_;
};

void write_time(HeaderBuilder& header, const ArchiveTime& time, bool with_dos_time) {
  if (with_dos_time) header.u32(time.dos_time);
  // Only the high bytes of the 24-bit fraction that are not zero are kept. For 0x123400 the count
  // is 2, and the shifts 8 then 16 write 0x34, then 0x12.
  const unsigned count = fraction_byte_count(time.fraction);
  for (unsigned j = 0; j < count; j++) {
    header.u8(static_cast<uint8_t>(time.fraction >> (8 * (3 - count + j))));
  }
}

// The group for one time is the present bit, the add-second bit and, in the low bits, the fraction
// byte count.
unsigned time_group(const ArchiveTime& time) {
  return kTimePresent | (time.add_second ? kTimeAddSecond : 0) | fraction_byte_count(time.fraction);
}

}  // namespace

unsigned fraction_byte_count(uint32_t fraction) {
  // Bits above 24 are ignored. For example, 0 gives 0 bytes, 0x120000 gives 1, 0x123400 gives 2
  // and 0x000001 gives 3.
  fraction &= 0xFFFFFF;
  if (fraction == 0) return 0;
  if ((fraction & 0xFFFF) == 0) return 1;
  if ((fraction & 0xFF) == 0) return 2;
  return 3;
}

std::vector<uint8_t> write_main_block(const MainBlockFields& fields) {
  uint16_t flags = fields.flags;
  if (fields.encryption_version) flags |= kMainEncryptionVersion;
  HeaderBuilder header(kBlockMain, flags);
  header.u16(0);  // authenticity position, high part
  header.u32(0);  // authenticity position
  if (fields.encryption_version) header.u8(*fields.encryption_version);
  header.append(fields.trailing);
  return header.finish();
}

std::vector<uint8_t> write_data_block(const DataBlockFields& fields) {
  // An unpacked size of exactly 0xFFFFFFFF in the low field alone would read
  // as "not known", so it takes the high fields too.
  const bool large = fields.force_large_sizes || fields.packed_size > 0xFFFFFFFFu ||
                     (!fields.unknown_unpacked_size && fields.unpacked_size >= 0xFFFFFFFFu);
  uint16_t flags = fields.flags;
  if (large) flags |= kFileLargeSizes;
  if (fields.name.unicode) flags |= kFileUnicodeName;
  if (fields.salt) flags |= kFileSalt;
  if (fields.extended_time) flags |= kFileExtendedTime;

  HeaderBuilder header(fields.type, flags);
  header.u32(static_cast<uint32_t>(fields.packed_size));
  // An unknown size writes kUnknownSizeLow, and the large flag (not set for it unless forced or
  // the packed size needs it) gives no high part.
  header.u32(fields.unknown_unpacked_size ? kUnknownSizeLow : static_cast<uint32_t>(fields.unpacked_size));
  header.u8(fields.host_system);
  header.u32(fields.data_crc);
  header.u32(fields.mtime.dos_time);
  header.u8(fields.unpack_version);
  header.u8(fields.method);
  header.u16(static_cast<uint16_t>(fields.name.bytes.size()));
  header.u32(fields.attributes);
  // The high halves are present only under kFileLargeSizes. An unpacked size of 0xFFFFFFFF writes
  // a high half of 0.
  if (large) {
    header.u32(static_cast<uint32_t>(fields.packed_size >> 32));
    header.u32(static_cast<uint32_t>(fields.unpacked_size >> 32));
  }
  header.append(fields.name.bytes);
  header.append(fields.sub_data);
  if (fields.salt) header.append(fields.salt->data(), fields.salt->size());
  if (fields.extended_time) {
    const ArchiveTime* others[] = {&fields.ctime, &fields.atime, &fields.arctime};
    // The modification time's group always fills slot 0. ctime, atime and arctime take slots 1
    // onward only when present, and their times follow in that same order.
    unsigned field = time_group(fields.mtime) << extended_time_shift(0);
    for (int k = 1; k < kExtendedTimeCount; k++) {
      if (others[k - 1]->present()) field |= time_group(*others[k - 1]) << extended_time_shift(k);
    }
    header.u16(static_cast<uint16_t>(field));
    // No DOS time for the modification time here, as it is already at offset 20.
    write_time(header, fields.mtime, false);
    for (const ArchiveTime* time : others) {
      if (time->present()) write_time(header, *time, true);
    }
  }
  // With kFilePartialHeaderCrc the CRC stops here, leaving the trailing bytes out of it. They
  // still count in the size.
  const size_t parsed_end = header.size();
  header.append(fields.trailing);
  return header.finish((flags & kFilePartialHeaderCrc) ? parsed_end : 0);
}

std::vector<uint8_t> write_end_block(const EndBlockFields& fields) {
  uint16_t flags = fields.flags;
  // Each optional field sets its flag and is written in the same order as the flags are checked.
  if (fields.data_crc) flags |= kEndDataCrc;
  if (fields.volume_number) flags |= kEndVolumeNumber;
  HeaderBuilder header(kBlockEnd, flags);
  if (fields.data_crc) header.u32(*fields.data_crc);
  if (fields.volume_number) header.u16(*fields.volume_number);
  return header.finish();
}

}  // namespace jaxpack
