/*
 * Locates an archive anywhere in a file and walks its blocks one at a time. open finds the
 * signature, reads and checks the main block, and sets position_ to the block that follows it.
 * Each call to next reads the header at position_ and parses it through the private parse, then
 * moves position_ past the header and its data. When headers are encrypted, next first decrypts
 * the header with a key derived from that block's salt. main_ supplies the header-encryption flag
 * and version that next relies on, so open must succeed before next is used.
 */
#include "tools/jaxpack/archive_scan.h"

#include <algorithm>
#include <cstring>

#include "archive/block_parser.h"
#include "archive/header_crc.h"
#include "crypt/key_derivation.h"
#include "crypt/secure_wipe.h"
#include "tools/jaxpack/file_streams.h"

namespace jaxpack {
namespace {
constexpr size_t kAesBlock = 16;
constexpr size_t kSearchChunk = 1 << 20;

// Rounds up to a multiple of 16: 30 becomes 32, and 32 stays 32. The mask works only because
// kAesBlock is a power of two.
size_t round_to_aes(size_t size) { return (size + kAesBlock - 1) & ~(kAesBlock - 1); }
}  // namespace

ArchiveScanner::~ArchiveScanner() {
  if (file_) std::fclose(file_);
  // The password's buffer is wiped before the string frees it.
  secure_wipe(password_.data(), password_.size());
}

bool ArchiveScanner::read_at(uint64_t position, uint8_t* buffer, size_t size, size_t& got) {
  // got is zeroed first, so a failed seek reports no bytes. A short read at the end of the file
  // still returns true, with a smaller got.
  got = 0;
  if (fseeko(file_, static_cast<off_t>(position), SEEK_SET) != 0) return false;
  got = std::fread(buffer, 1, size, file_);
  return !std::ferror(file_);
}

// The whole file is searched, not only the module's search range: the
// tester should find an archive even where the module would not, and say so.
bool ArchiveScanner::find_signature() {
  // Each read is kSignatureSize bytes longer than the step between reads. A signature that
  // straddles two steps therefore still lies whole within one read.
  std::vector<uint8_t> chunk(kSearchChunk + kSignatureSize);
  uint64_t base = 0;
  while (base < file_size_) {
    size_t got = 0;
    if (!read_at(base, chunk.data(), chunk.size(), got)) return false;
    if (got < kSignatureSize) return false;
    const auto found = std::search(chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(got),
                                   kArchiveSignature, kArchiveSignature + kSignatureSize);
    if (found != chunk.begin() + static_cast<ptrdiff_t>(got)) {
      sfx_offset_ = base + static_cast<uint64_t>(found - chunk.begin());
      return true;
    }
    base += kSearchChunk;
  }
  return false;
}

bool ArchiveScanner::open(const std::string& path, std::string& error) {
  // Opened as an input file is: a FIFO or device would block or never end.
  FileSource source(path);
  file_ = source.release();
  if (!file_) {
    error = "cannot open " + source.open_error();
    return false;
  }
  if (fseeko(file_, 0, SEEK_END) != 0) {
    error = "cannot read " + path;
    return false;
  }
  file_size_ = static_cast<uint64_t>(ftello(file_));
  if (!find_signature()) {
    error = path + " holds no archive";
    return false;
  }
  // The main block follows the signature directly. Its common header is read first to learn the
  // full header size, and the header is then read again at that size.
  position_ = sfx_offset_ + kSignatureSize;
  std::vector<uint8_t> bytes(kCommonHeaderSize);
  size_t got = 0;
  if (!read_at(position_, bytes.data(), bytes.size(), got) ||
      !parse_block_header(bytes.data(), got, main_.head) || main_.head.type != kBlockMain) {
    error = "no main block after the signature";
    return false;
  }
  bytes.resize(header_read_size(main_.head));
  if (!read_at(position_, bytes.data(), bytes.size(), got)) {
    error = "cannot read " + path;
    return false;
  }
  main_.position = position_;
  const HeaderParse parse = parse_main_block(bytes.data(), got, main_.main);
  // A CRC mismatch or a short header is only recorded in crc_ok and does not fail open, so the
  // caller can still report on the archive.
  main_.crc_ok = !parse.ran_short && header_crc(bytes.data(), got) == main_.head.crc;
  main_.next_position = next_block_position(position_, main_.head.size, 0);
  position_ = main_.next_position;
  return true;
}

bool ArchiveScanner::parse(const std::vector<uint8_t>& bytes, ScannedBlock& block) {
  const uint8_t* p = bytes.data();
  const size_t n = bytes.size();
  HeaderParse parse;
  uint64_t data_size = 0;
  // Main, end and unknown blocks check their CRC over all the header bytes; file and service
  // blocks take their length from data_block_crc_length.
  size_t crc_length = n;
  switch (block.head.type) {
    case kBlockMain:
      parse = parse_main_block(p, n, block.main);
      break;
    case kBlockFile:
      parse = parse_file_block(p, n, block.file);
      data_size = block.file.packed_size;
      crc_length = data_block_crc_length(block.file, parse, n);
      break;
    case kBlockService:
      parse = parse_service_block(p, n, block.service);
      data_size = block.service.packed_size;
      crc_length = data_block_crc_length(block.service, parse, n);
      if (block.service.sub_data.size > 0) {
        block.sub_data.assign(p + block.service.sub_data.offset,
                              p + block.service.sub_data.offset + block.service.sub_data.size);
      }
      break;
    case kBlockEnd:
      parse = parse_end_block(p, n, block.end);
      break;
    default:
      data_size = parse_other_block_data_size(p, n, block.head);
      break;
  }
  block.crc_ok = header_crc(p, crc_length) == block.head.crc;
  block.data_size = data_size;
  return !parse.ran_short;
}

ArchiveScanner::Step ArchiveScanner::next(ScannedBlock& block, std::string& error) {
  // The block is reset so that no field from an earlier call survives.
  block = ScannedBlock();
  block.position = position_;
  // Reaching exactly the file size is a clean end. A position beyond it means the previous block
  // claimed more bytes than the file holds.
  if (position_ >= file_size_) {
    if (position_ > file_size_) error = "unexpected end of archive";
    return position_ > file_size_ ? Step::error : Step::end_of_file;
  }
  // The signature and a 13-byte main block are never encrypted.
  block.header_encrypted = headers_encrypted() && position_ >= sfx_offset_ + 20;
  uint64_t at = position_;
  std::vector<uint8_t> bytes;
  size_t got = 0;
  if (block.header_encrypted) {
    if (password_.empty()) {
      error = "the headers are encrypted: give the password with -p";
      return Step::error;
    }
    // Each encrypted header starts with its own salt, so the key is derived anew for every block.
    // The flag passed to derive_key is set when the archive's encryption_version is 36 or more.
    uint8_t salt[kSaltSize];
    if (!read_at(at, salt, sizeof salt, got) || got < sizeof salt) {
      error = "unexpected end of archive";
      return Step::error;
    }
    at += kSaltSize;
    derive_key(cipher_, salt, password_.c_str(), main_.main.encryption_version >= 36, false);
    bytes.resize(kAesBlock);
    if (!read_at(at, bytes.data(), kAesBlock, got) || got < kAesBlock) {
      error = "unexpected end of archive";
      return Step::error;
    }
    // Only the first AES block is decrypted here. It holds the common header, which tells how many
    // bytes the whole header needs.
    cbc_decrypt(cipher_, bytes.data(), kAesBlock);
  } else {
    bytes.resize(kCommonHeaderSize);
    if (!read_at(at, bytes.data(), bytes.size(), got) || got < kCommonHeaderSize) {
      error = "unexpected end of archive";
      return Step::error;
    }
  }
  if (!parse_block_header(bytes.data(), bytes.size(), block.head)) {
    error = block.header_encrypted ? "CRC failed in the encrypted headers (wrong password?)"
                                   : "corrupt block header";
    return Step::error;
  }
  const size_t need = header_read_size(block.head);
  size_t on_disk = need;
  if (block.header_encrypted) {
    // On disk the header fills whole AES blocks, and always at least one. With need = 30, on_disk
    // is 32, so 16 more bytes are read and decrypted after the first block, and the buffer is then
    // cut back to 30 for parsing.
    on_disk = std::max(round_to_aes(need), kAesBlock);
    if (on_disk > bytes.size()) {
      const size_t have = bytes.size();
      bytes.resize(on_disk);
      if (!read_at(at + have, bytes.data() + have, on_disk - have, got) || got < on_disk - have) {
        error = "unexpected end of archive";
        return Step::error;
      }
      cbc_decrypt(cipher_, bytes.data() + have, static_cast<int32_t>(on_disk - have));
    }
    bytes.resize(need);
  } else {
    bytes.resize(need);
    if (!read_at(at, bytes.data(), need, got) || got < need) {
      error = "header cut short by the end of the file";
      return Step::error;
    }
  }
  const bool complete = parse(bytes, block);
  if (!complete) {
    error = "corrupt block header";
    return Step::error;
  }
  if (block.header_encrypted && !block.crc_ok) {
    // An end block may be accepted by its all-zero last 7 bytes on disk.
    if (block.head.type == kBlockEnd && (block.head.flags & kEndZeroTailAccepted)) {
      uint8_t tail[7];
      // The tail is the last 7 bytes of the padded header area, read straight from the file
      // without decryption.
      const uint64_t end = at + on_disk;
      if (read_at(end - sizeof tail, tail, sizeof tail, got) && got == sizeof tail &&
          std::all_of(tail, tail + sizeof tail, [](uint8_t b) { return b == 0; })) {
        block.zero_tail_accepted = true;
      }
    }
    if (!block.zero_tail_accepted) {
      error = "CRC failed in the encrypted headers (wrong password?)";
      return Step::error;
    }
  }
  // Encrypted, the header takes its padding to whole AES blocks on disk.
  const uint64_t padding = on_disk > block.head.size ? on_disk - block.head.size : 0;
  block.data_position = at + block.head.size + (block.header_encrypted ? padding : 0);
  const uint64_t header_end =
      next_block_position(position_, block.head.size, block.header_encrypted ? kSaltSize + padding : 0);
  block.next_position = next_block_position(header_end, 0, block.data_size);
  // The walk fails unless block_advances accepts the header span and, when there is data, the data
  // span. This way position_ only moves on through checked steps.
  if (!block_advances(position_, header_end) ||
      (block.data_size > 0 && !block_advances(header_end, block.next_position))) {
    error = "corrupt block header";
    return Step::error;
  }
  position_ = block.next_position;
  return Step::block;
}

}  // namespace jaxpack
