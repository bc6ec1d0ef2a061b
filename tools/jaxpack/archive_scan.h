#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "archive/block_records.h"
#include "crypt/archive_cipher.h"

namespace jaxpack {

// One block as the scanner found it.
struct ScannedBlock {
  uint64_t position = 0;  // where the block starts (its salt when encrypted)
  BlockHeader head;
  bool header_encrypted = false;
  bool crc_ok = true;               // the stored header CRC matched
  bool zero_tail_accepted = false;  // an encrypted end block taken by its zero tail
  MainBlock main;
  FileBlock file;        // file blocks
  ServiceBlock service;  // service blocks
  EndBlock end;
  std::vector<uint8_t> sub_data;  // service blocks
  uint64_t data_position = 0;
  uint64_t data_size = 0;  // the data area on disk
  uint64_t next_position = 0;

  const DataBlock* data_block() const {
    if (head.type == kBlockFile) return &file;
    if (head.type == kBlockService) return &service;
    return nullptr;
  }
};

// Walks the blocks of an archive file (or of an installer, found by the
// signature) with the archive layer's block parsers, decrypting headers with
// the password when the archive's headers are encrypted. Built for listing
// and testing: it reads every block it can and says what is wrong, where
// the module's reader would give up quietly.
class ArchiveScanner {
 public:
  ArchiveScanner() = default;
  ~ArchiveScanner();
  ArchiveScanner(const ArchiveScanner&) = delete;
  ArchiveScanner& operator=(const ArchiveScanner&) = delete;

  // Opens path, finds the signature and reads the main block. False with
  // error set when the file cannot be read or holds no archive.
  bool open(const std::string& path, std::string& error);
  void set_password(const std::string& password) { password_ = password; }

  enum class Step { block, end_of_file, error };
  // The next block. end_of_file: no more bytes (after an end block, or
  // without one); error: a block that cannot be walked past, with error set.
  Step next(ScannedBlock& block, std::string& error);

  // Reads up to size bytes at position; got tells how many there were.
  // False on a read error.
  bool read_at(uint64_t position, uint8_t* buffer, size_t size, size_t& got);

  uint64_t sfx_offset() const { return sfx_offset_; }
  uint64_t file_size() const { return file_size_; }
  const ScannedBlock& main_block() const { return main_; }
  bool headers_encrypted() const { return (main_.main.head.flags & kMainEncryptedHeaders) != 0; }
  const std::string& password() const { return password_; }

 private:
  bool find_signature();
  bool parse(const std::vector<uint8_t>& bytes, ScannedBlock& block);

  std::FILE* file_ = nullptr;
  uint64_t file_size_ = 0;
  uint64_t sfx_offset_ = 0;
  uint64_t position_ = 0;
  ScannedBlock main_;
  std::string password_;
  ArchiveCipher cipher_;
};

}  // namespace jaxpack
