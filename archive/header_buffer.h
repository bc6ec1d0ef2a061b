#pragma once
#include <cstddef>
#include <cstdint>

#include "crypt/archive_cipher.h"
#include "runtime/disk_file.h"
#include "runtime/growable_array.h"

// One block header on its way from the file to the parsers. Plain headers
// are read as asked; encrypted ones in whole cipher blocks, each shortfall
// rounded up to 16 bytes and decrypted in place, one chain per header. Only
// bytes that really came from the file (and, encrypted, were decrypted)
// count as held: a header cut short by the end of the file is parsed from
// those and nothing beyond.
class HeaderBuffer {
 public:
  // bytes is the reader's reusable buffer; cipher is null for plain headers.
  HeaderBuffer(DiskFile& file, ByteBuffer& bytes, ArchiveCipher* cipher)
      : file_(file), bytes_(bytes), cipher_(cipher) {
    bytes_.set_length(0);
  }

  // Reads until wanted bytes are held or the file ends; the bytes held.
  size_t fill(size_t wanted);

  const uint8_t* data() const { return bytes_.data(); }
  // Header bytes ready for parsing.
  size_t held() const { return held_; }
  // Bytes taken from the file, cipher padding included.
  size_t taken() const { return taken_; }

 private:
  DiskFile& file_;
  ByteBuffer& bytes_;
  ArchiveCipher* cipher_;
  size_t held_ = 0;
  size_t taken_ = 0;
};
