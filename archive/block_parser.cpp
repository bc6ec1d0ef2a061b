#include "archive/block_parser.h"

#include <cstring>

#include "archive/extended_time.h"
#include "archive/file_name_field.h"
#include "archive/header_cursor.h"
#include "runtime/byte_order.h"

namespace {
void read_common(HeaderCursor& cursor, BlockHeader& head) {
  head.crc = cursor.u16();
  head.type = cursor.u8();
  head.flags = cursor.u16();
  head.size = cursor.u16();
}

// The bytes that belong to the header proper.
size_t header_bytes(const uint8_t* bytes, size_t available) {
  if (available < kCommonHeaderSize) return available;
  const size_t size = load_le16(bytes + 5);
  return available < size ? available : size;
}

HeaderParse outcome(const HeaderCursor& cursor) { return {cursor.end(), cursor.ran_short()}; }

// File and service blocks share the layout; sub_data is given for service
// blocks, whose name is a plain service name followed by sub-block data.
HeaderParse parse_data_block(const uint8_t* bytes, size_t available, DataBlock& block,
                             SubBlockExtent* sub_data) {
  HeaderCursor cursor(bytes, header_bytes(bytes, available));
  read_common(cursor, block.head);
  block.packed_size_low = cursor.u32();
  block.unpacked_size_low = cursor.u32();
  block.host_system = cursor.u8();
  block.data_crc = cursor.u32();
  block.dos_mtime = cursor.u32();
  block.unpack_version = cursor.u8();
  block.method = cursor.u8();
  block.name_size = cursor.u16();
  block.attributes = cursor.u32();
  if (block.has(kFileLargeSizes)) {
    block.packed_size_high = cursor.u32();
    block.unpacked_size_high = cursor.u32();
  } else {
    block.packed_size_high = 0;
    block.unpacked_size_high = 0;
    if (block.unpacked_size_low == kUnknownSizeLow) {
      block.unpacked_size_low = static_cast<uint32_t>(kUnknownUnpackedSize);
      block.unpacked_size_high = static_cast<uint32_t>(kUnknownUnpackedSize >> 32);
    }
  }
  block.packed_size = static_cast<uint64_t>(block.packed_size_high) << 32 | block.packed_size_low;
  block.unpacked_size = static_cast<uint64_t>(block.unpacked_size_high) << 32 | block.unpacked_size_low;

  const size_t name_bytes = block.name_size < cursor.remaining() ? block.name_size : cursor.remaining();
  if (sub_data == nullptr) {
    decode_file_name(cursor.here(), name_bytes, block);
  } else {
    decode_service_name(cursor.here(), name_bytes, block);
  }
  // The whole field is stepped over even when only its first bytes are read
  // as the name, so that the fields after it are found where they are.
  cursor.skip(block.name_size);

  if (sub_data != nullptr) {
    // The sub-block data fills the room between the name and the salt. The
    // high size fields take 8 bytes of that room too; without counting them
    // the data would run 8 bytes past the header.
    int64_t size =
        static_cast<int64_t>(block.head.size) - block.name_size - static_cast<int64_t>(kDataHeaderFixedSize);
    if (block.has(kFileSalt)) size -= kSaltSize;
    if (block.has(kFileLargeSizes)) size -= 8;
    *sub_data = {};
    if (size > 0) {
      const size_t inside =
          cursor.remaining() < static_cast<size_t>(size) ? cursor.remaining() : static_cast<size_t>(size);
      sub_data->offset = static_cast<uint32_t>(cursor.end());
      sub_data->size = static_cast<uint32_t>(inside);
      cursor.skip(static_cast<size_t>(size));
    }
  }
  // The record is reused from block to block; nothing of the last one stays.
  if (block.has(kFileSalt)) {
    cursor.copy(block.salt, kSaltSize);
  } else {
    std::memset(block.salt, 0, kSaltSize);
  }
  block.mtime = {};
  block.ctime = {};
  block.atime = {};
  block.arctime = {};
  block.mtime.dos_time = block.dos_mtime;
  if (block.has(kFileExtendedTime)) parse_extended_time(cursor, block);
  return outcome(cursor);
}
}  // namespace

bool parse_block_header(const uint8_t* bytes, size_t available, BlockHeader& head) {
  HeaderCursor cursor(bytes, available);
  read_common(cursor, head);
  return !cursor.ran_short() && head.size >= kCommonHeaderSize;
}

size_t header_read_size(const BlockHeader& head) {
  if (head.type == kBlockOldComment || (head.type == kBlockMain && (head.flags & kMainOldComment))) {
    return kShortHeaderSize < head.size ? kShortHeaderSize : head.size;
  }
  return head.size;
}

HeaderParse parse_main_block(const uint8_t* bytes, size_t available, MainBlock& block) {
  block = {};
  HeaderCursor cursor(bytes, header_bytes(bytes, available));
  read_common(cursor, block.head);
  block.authenticity_pos_high = cursor.u16();
  block.authenticity_pos = cursor.u32();
  if (block.head.flags & kMainEncryptionVersion) block.encryption_version = cursor.u8();
  return outcome(cursor);
}

HeaderParse parse_file_block(const uint8_t* bytes, size_t available, FileBlock& block) {
  const HeaderParse parse = parse_data_block(bytes, available, block, nullptr);
  // Old archivers marked folders by the attribute alone.
  if (block.unpack_version < 20 && (block.attributes & kAttributeFolder)) {
    block.head.flags |= kFileFolderMask;
  }
  if (block.host_system >= kHostForeignAttributes) {
    block.attributes = block.is_folder() ? kAttributeFolder : kAttributeArchive;
  }
  return parse;
}

HeaderParse parse_service_block(const uint8_t* bytes, size_t available, ServiceBlock& block) {
  return parse_data_block(bytes, available, block, &block.sub_data);
}

HeaderParse parse_end_block(const uint8_t* bytes, size_t available, EndBlock& block) {
  block = {};
  HeaderCursor cursor(bytes, header_bytes(bytes, available));
  read_common(cursor, block.head);
  if (block.head.flags & kEndDataCrc) block.data_crc = cursor.u32();
  if (block.head.flags & kEndVolumeNumber) block.volume_number = cursor.u16();
  return outcome(cursor);
}

uint32_t parse_other_block_data_size(const uint8_t* bytes, size_t available, const BlockHeader& head) {
  if (!(head.flags & kBlockHasData)) return 0;
  HeaderCursor cursor(bytes, header_bytes(bytes, available));
  cursor.skip(kCommonHeaderSize);
  return cursor.u32();
}

uint64_t next_block_position(uint64_t block_start, uint16_t header_size, uint64_t data_size) {
  const uint64_t header_end = block_start + header_size;
  if (header_end < block_start || data_size > UINT64_MAX - header_end) return block_start;
  return header_end + data_size;
}
