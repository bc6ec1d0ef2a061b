/*
 * Walks an in-memory archive block by block, the way the reader does. find_signature locates the
 * signature, and walk_blocks starts just past it. For each block it parses the common header, then
 * the type-specific fields into the matching WalkedBlock member, checks the header CRC, and copies
 * the header bytes and the data area. The next position comes from the header size plus the data
 * size the block type reports. The walk returns true at the end block, and false on an unparsable
 * header, a step block_advances rejects, or running out of bytes first.
 */
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "archive/block_parser.h"
#include "archive/header_crc.h"

// Walks the blocks of an archive held in memory the way the reader does,
// from the signature to the end block, and keeps what each block says.
struct WalkedBlock {
  // Offset of the block's first byte within the whole buffer, signature and any bytes before it
  // included.
  uint64_t position = 0;
  BlockHeader head;
  // Stays false for block types outside the four handled ones, since their CRC is never computed.
  bool crc_ok = false;
  // Only the member matching head.type is filled; the other three keep their defaults.
  MainBlock main;
  FileBlock file;
  ServiceBlock service;
  EndBlock end;
  std::vector<uint8_t> header;  // the header bytes read
  // Cut at the end of the buffer, and left empty when the data would start past it.
  std::vector<uint8_t> data;    // the data area
};

// Returns bytes.size() when no match is found, so walk_blocks then starts past the end and returns
// false.
inline size_t find_signature(const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i + kSignatureSize <= bytes.size(); i++) {
    if (std::memcmp(bytes.data() + i, kArchiveSignature, kSignatureSize) == 0) return i;
  }
  return bytes.size();
}

// False when the walk met a corrupt block before the end block.
inline bool walk_blocks(const std::vector<uint8_t>& bytes, std::vector<WalkedBlock>& out) {
  uint64_t pos = find_signature(bytes) + kSignatureSize;
  while (pos < bytes.size()) {
    WalkedBlock block;
    block.position = pos;
    const uint8_t* at = bytes.data() + pos;
    // The parsers get only the bytes that remain, so a truncated last block cannot read beyond the
    // buffer.
    const size_t left = bytes.size() - static_cast<size_t>(pos);
    if (!parse_block_header(at, left, block.head)) return false;
    // The header read is clamped to what remains, e.g. header_read_size 40 with 25 bytes left
    // reads 25.
    const size_t read = header_read_size(block.head) < left ? header_read_size(block.head) : left;
    block.header.assign(at, at + read);
    uint64_t data_size = 0;
    switch (block.head.type) {
      case kBlockMain:
        parse_main_block(at, read, block.main);
        block.crc_ok = header_crc(at, read) == block.head.crc;
        break;
      case kBlockFile: {
        const HeaderParse parse = parse_file_block(at, read, block.file);
        // File and service headers are checked over the length data_block_crc_length derives from
        // the parse, not simply over every byte read.
        block.crc_ok = header_crc(at, data_block_crc_length(block.file, parse, read)) == block.head.crc;
        data_size = block.file.packed_size;
        break;
      }
      case kBlockService: {
        const HeaderParse parse = parse_service_block(at, read, block.service);
        block.crc_ok = header_crc(at, data_block_crc_length(block.service, parse, read)) == block.head.crc;
        data_size = block.service.packed_size;
        break;
      }
      case kBlockEnd:
        parse_end_block(at, read, block.end);
        block.crc_ok = header_crc(at, read) == block.head.crc;
        break;
      default:
        // Unknown types still report a data size, so the walk can step over them.
        data_size = parse_other_block_data_size(at, read, block.head);
        break;
    }
    const uint64_t next = next_block_position(pos, block.head.size, data_size);
    // A step that block_advances rejects ends the walk as a corrupt block.
    if (!block_advances(pos, next)) return false;
    const uint64_t data_start = pos + block.head.size;
    if (data_start < bytes.size()) {
      // A data area claiming more bytes than remain is cut at the buffer end.
      const uint64_t data_end = next < bytes.size() ? next : bytes.size();
      block.data.assign(bytes.begin() + static_cast<ptrdiff_t>(data_start),
                        bytes.begin() + static_cast<ptrdiff_t>(data_end));
    }
    const bool is_end = block.head.type == kBlockEnd;
    out.push_back(std::move(block));
    // Only the end block ends the walk with true; blocks after it are never read.
    if (is_end) return true;
    pos = next;
  }
  // The bytes ran out before an end block.
  return false;
}
