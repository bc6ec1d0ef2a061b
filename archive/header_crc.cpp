/*
 * Computes header CRCs and the length a data block's stored CRC covers.
 */
#include "archive/header_crc.h"

#include "crypt/crc32.h"

uint16_t header_crc(const uint8_t* header, size_t length) {
  uint32_t crc = 0xFFFFFFFF;
  if (length > 2) crc = crc32_update(crc, header + 2, static_cast<uint32_t>(length - 2));
  return static_cast<uint16_t>(~crc);
}

size_t data_block_crc_length(const DataBlock& block, const HeaderParse& parse, size_t available) {
  if (block.has(kFilePartialHeaderCrc)) return parse.parsed_end;
  // Never past the bytes read: 40 available of a 52-byte header covers 40.
  return available < block.head.size ? available : block.head.size;
}
