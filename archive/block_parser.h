#pragma once
#include <cstddef>
#include <cstdint>

#include "archive/block_records.h"

// Parsers of the block headers, one per block kind. Each takes the bytes of
// one header as they were read: bytes points at the header's first byte and
// available says how many bytes are really there. A header cut short by the
// end of the file is parsed only from those bytes (missing fields read as
// zero); bytes beyond the header's own size are never looked at.

// How far a parse got.
struct HeaderParse {
  // Offset just past the last field parsed, within the bytes available:
  // the extent of the partial header CRC (flag kFilePartialHeaderCrc).
  size_t parsed_end = 0;
  // The fields reached beyond the bytes available (or beyond the header).
  bool ran_short = false;
};

// The common 7 bytes. False for a corrupt header: fewer than 7 bytes, or a
// header size below 7.
bool parse_block_header(const uint8_t* bytes, size_t available, BlockHeader& head);

// How many header bytes the reader reads for a block: its header size, except
// for old-style comment blocks and main blocks with an old-style comment,
// which are read only to kShortHeaderSize (their size still counts in full
// for the next block position).
size_t header_read_size(const BlockHeader& head);

HeaderParse parse_main_block(const uint8_t* bytes, size_t available, MainBlock& block);
HeaderParse parse_file_block(const uint8_t* bytes, size_t available, FileBlock& block);
HeaderParse parse_service_block(const uint8_t* bytes, size_t available, ServiceBlock& block);
HeaderParse parse_end_block(const uint8_t* bytes, size_t available, EndBlock& block);
// Any other kind: the size of the data area after the header (the 32-bit
// field at offset 7 with flag kBlockHasData, else 0).
uint32_t parse_other_block_data_size(const uint8_t* bytes, size_t available, const BlockHeader& head);

// Where the next block starts: block_start + header_size + data_size, the
// data size being the 64-bit packed size of a file or service block or the
// data size of another kind. A block that does not advance is corrupt; a sum
// beyond 64 bits returns block_start, so that the one check
// block_advances() covers both.
uint64_t next_block_position(uint64_t block_start, uint16_t header_size, uint64_t data_size);
inline bool block_advances(uint64_t block_start, uint64_t next) { return next > block_start; }
