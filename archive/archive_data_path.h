#pragma once
#include <cstdint>

#include "archive/block_records.h"
#include "crypt/archive_cipher.h"
#include "runtime/disk_file.h"
#include "runtime/growable_array.h"
#include "unpack/unpack_io.h"

class ArchiveReader;

// The data channel of one file or service block: packed bytes from the
// archive (across volumes, decrypted) to the unpacker or copy_stored, and
// unpacked bytes from there to a file or a memory buffer, with the running
// CRCs, the progress bar and the cancellation check on the way. The
// extraction driver builds on it; the archive reader has one of its own for
// the comment. Fields are public because the volume switch and the driver
// set them in the middle of a file.
class ArchiveDataPath : public UnpackIO {
 public:
  ArchiveDataPath();
  ~ArchiveDataPath() override;
  ArchiveDataPath(const ArchiveDataPath&) = delete;
  ArchiveDataPath& operator=(const ArchiveDataPath&) = delete;

  // Every flag and counter 0, show_progress on, both CRCs 0xFFFFFFFF, no
  // input, output, memory output or CRC header, decryption off.
  void reset_io();
  // Each changes only what is given (null keeps the current one). A new
  // input also sets archive_length to its file's length.
  void set_input(ArchiveReader* reader);
  void set_output(DiskFile* file);
  void set_files(ArchiveReader* reader, DiskFile* file) {
    set_input(reader);
    set_output(file);
  }
  // Unpacked bytes are appended to buffer instead of a file, up to capacity
  // bytes in all; a chunk that would pass that is dropped whole (it still
  // counts and enters unpacked_crc). The buffer grows with what arrives, so
  // a size claimed by the archive costs nothing until data backs it.
  void set_memory_output(ByteBuffer* buffer, int64_t capacity);
  // Decryption is on (with unpack_version) only for a non-empty password;
  // the cipher is set up in any case, skipped for versions below 29.
  void set_decryption(int unpack_version, const char* password, bool hash_flag, const uint8_t* salt);
  // The block whose flag kFileContinuesInNext decides whether packed bytes
  // are checksummed; null: the input's current file block.
  void set_crc_header(const DataBlock* block) { crc_header = block; }

  // UnpackIO. When decryption is on the caller asks for multiples of 16.
  int32_t read_packed(uint8_t* buffer, int32_t count) override;
  void write_unpacked(const uint8_t* data, int32_t length) override;

  // Copies stored data until read_packed gives 0 or -1, writing at most
  // size bytes while size is not negative. One 64 KiB buffer; running out
  // of memory for it is fatal (code 8).
  void copy_stored(int64_t size);

  ArchiveReader* input = nullptr;
  int64_t packed_left = 0;
  bool continues_in_next_volume = false;
  bool volume_switch_failed = false;
  char command = 0;  // passed on to the volume switch
  const DataBlock* crc_header = nullptr;
  DiskFile* output = nullptr;

  bool memory_output = false;
  ByteBuffer* memory_buffer = nullptr;
  int64_t memory_left = 0;

  bool skip_write = false;
  bool skip_crc = false;
  bool show_progress = true;

  uint64_t packed_read = 0;
  uint64_t unpacked_written = 0;
  int64_t archive_length = 0;
  uint32_t unpacked_crc = 0xFFFFFFFF;
  uint32_t packed_crc = 0xFFFFFFFF;

  ArchiveCipher cipher;
  int decryption = 0;  // unpack version of the cipher; 0: off

  const uint8_t* last_chunk = nullptr;
  int32_t last_chunk_length = 0;

 private:
  void report_progress();
};
