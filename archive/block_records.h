#pragma once
#include <cstdint>
#include <cstring>

#include "archive/block_format.h"

// Plain records of the block headers, filled by the parsers in
// block_parser.h. They hold the values as stored, after the few rules the
// format itself imposes (sizes, names, folder bits); what a value means for
// extraction is decided above this layer.

// The 7 bytes at the start of every block.
struct BlockHeader {
  uint16_t crc = 0;  // low 16 bits of the header's CRC-32, as stored
  uint8_t type = 0;
  uint16_t flags = 0;
  uint16_t size = 0;  // whole header, these 7 bytes included
};

// A time as the archive stores it: a local DOS date and time, one second to
// add (DOS times count in steps of two), and a 24-bit fraction of a second in
// units of 100 ns. All zero when the archive carries no such time.
struct ArchiveTime {
  uint32_t dos_time = 0;
  bool add_second = false;
  uint32_t fraction = 0;

  bool present() const { return dos_time != 0 || add_second || fraction != 0; }
};

struct MainBlock {
  BlockHeader head;
  uint16_t authenticity_pos_high = 0;
  uint32_t authenticity_pos = 0;
  uint8_t encryption_version = 0;  // 0 unless flag kMainEncryptionVersion
};

// Where a service block's sub-block data lies inside its header bytes.
struct SubBlockExtent {
  uint32_t offset = 0;
  uint32_t size = 0;
};

// The layout shared by file and service blocks.
struct DataBlock {
  BlockHeader head;
  uint32_t packed_size_low = 0;
  uint32_t unpacked_size_low = 0;
  uint8_t host_system = 0;
  uint32_t data_crc = 0;
  uint32_t dos_mtime = 0;
  uint8_t unpack_version = 0;
  uint8_t method = 0;
  uint16_t name_size = 0;
  // Host file attributes; for service blocks the sub-block flags.
  uint32_t attributes = 0;
  uint32_t packed_size_high = 0;
  uint32_t unpacked_size_high = 0;
  uint64_t packed_size = 0;
  uint64_t unpacked_size = 0;
  // Narrow name in the host's OEM code page, and the wide name when the
  // block has one (flag kFileUnicodeName); both terminated.
  char name[kNameCapacity] = {};
  char16_t wide_name[kNameCapacity] = {};
  // The name the block goes by (the wide one when there is one) has more
  // characters than the buffers above hold, or its UTF-8 form breaks off
  // at a malformed sequence: what they hold is cut, not the name.
  bool name_too_long = false;
  uint8_t salt[kSaltSize] = {};
  ArchiveTime mtime;
  ArchiveTime ctime;
  ArchiveTime atime;
  ArchiveTime arctime;

  bool has(uint16_t flag) const { return (head.flags & flag) == flag; }
  bool has_wide_name() const { return has(kFileUnicodeName); }
};

struct FileBlock : DataBlock {
  bool is_folder() const { return (head.flags & kFileFolderMask) == kFileFolderMask; }
};

struct ServiceBlock : DataBlock {
  SubBlockExtent sub_data;

  // Service names are compared exactly, case included.
  bool is_named(const char* service) const { return std::strcmp(name, service) == 0; }
};

struct EndBlock {
  BlockHeader head;
  uint32_t data_crc = 0;       // with flag kEndDataCrc
  uint16_t volume_number = 0;  // with flag kEndVolumeNumber
};
