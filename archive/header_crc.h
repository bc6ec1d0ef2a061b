#pragma once
#include <cstddef>
#include <cstdint>

#include "archive/block_parser.h"
#include "archive/block_records.h"

// The header CRC: the low 16 bits of the inverted CRC-32 over a header from
// byte 2 (just after the stored CRC) to byte length. length is what the
// check covers: the bytes read of the header, or for a data block with flag
// kFilePartialHeaderCrc only its parsed part. Headers shorter than 2 bytes
// give the CRC of nothing.
uint16_t header_crc(const uint8_t* header, size_t length);

// The length the stored CRC of a file or service block covers, given the
// bytes available and how far its parse got.
size_t data_block_crc_length(const DataBlock& block, const HeaderParse& parse, size_t available);
