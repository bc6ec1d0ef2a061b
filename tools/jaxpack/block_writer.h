#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "archive/block_format.h"
#include "archive/block_records.h"
#include "tools/jaxpack/name_field_encoder.h"

namespace jaxpack {

// Serialises block headers. Each function returns the complete header bytes
// with the header size and the header CRC filled in; the data area, if any,
// is the caller's to write after it.

struct MainBlockFields {
  uint16_t flags = 0;
  // Written with flag kMainEncryptionVersion when given.
  std::optional<uint8_t> encryption_version;
  // Bytes after the fields, counted in the header size and the CRC.
  std::vector<uint8_t> trailing;
};

struct DataBlockFields {
  uint8_t type = kBlockFile;
  // Flags besides those the fields below imply (kFileLargeSizes,
  // kFileUnicodeName, kFileSalt, kFileExtendedTime), e.g. solid, folder,
  // partial header CRC.
  uint16_t flags = 0;
  uint64_t packed_size = 0;
  uint64_t unpacked_size = 0;
  // Writes 0xFFFFFFFF as the unpacked size without high parts: "not known".
  bool unknown_unpacked_size = false;
  bool force_large_sizes = false;
  uint8_t host_system = kHostLastDosAttributes;
  uint32_t data_crc = 0;
  uint8_t unpack_version = 29;
  uint8_t method = kMethodStored;
  uint32_t attributes = 0;
  NameField name;
  std::vector<uint8_t> sub_data;  // service blocks
  std::optional<std::array<uint8_t, kSaltSize>> salt;
  // mtime.dos_time is the DOS time at offset 20. With extended_time the
  // extended field is written: the modification time always, the others
  // when present().
  ArchiveTime mtime, ctime, atime, arctime;
  bool extended_time = false;
  // Bytes after the last field. Counted in the header size; with flag
  // kFilePartialHeaderCrc left out of the CRC.
  std::vector<uint8_t> trailing;
};

struct EndBlockFields {
  uint16_t flags = 0;
  std::optional<uint32_t> data_crc;       // sets kEndDataCrc
  std::optional<uint16_t> volume_number;  // sets kEndVolumeNumber
};

std::vector<uint8_t> write_main_block(const MainBlockFields& fields);
std::vector<uint8_t> write_data_block(const DataBlockFields& fields);
std::vector<uint8_t> write_end_block(const EndBlockFields& fields);

// The extended time group bits and fraction bytes for one time: the fewest
// bytes that hold the fraction (its low bytes that are zero are left out).
unsigned fraction_byte_count(uint32_t fraction);

}  // namespace jaxpack
