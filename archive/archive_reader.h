#pragma once
#include <cstddef>
#include <cstdint>

#include "archive/archive_data_path.h"
#include "archive/block_records.h"
#include "crypt/archive_cipher.h"
#include "runtime/disk_file.h"
#include "runtime/growable_array.h"

// An archive file (the module itself or a volume of a set): finds the
// archive's signature, checks the main block and walks the block headers
// one at a time, checking their CRCs and decrypting them when the archive's
// headers are encrypted. It keeps the last block of each kind; the data of
// a block is read through a data path (ArchiveDataPath), not here.
//
// Some checks close the file (a wrong password for encrypted headers);
// callers test is_open() and stop when it is false.
// Room for a password, terminator included.
constexpr size_t kArchivePasswordSize = 128;

class ArchiveReader : public DiskFile {
 public:
  // password is the caller's kArchivePasswordSize buffer: empty means "ask
  // when encrypted headers need one", and the answer is stored there.
  // Without one the reader uses a buffer of its own.
  explicit ArchiveReader(char* password = nullptr);
  ~ArchiveReader() override;

  // Opens name for reading ("Cannot open %s" on failure) and checks it as an
  // archive, refusing a damaged main block; a file that is no archive gets
  // "The archive is either in unknown format or damaged" and is closed.
  bool open_archive(const char* name, const char16_t* wide = nullptr);
  // True when the open file holds an archive; the file is then positioned
  // after the main block.
  bool is_archive(bool accept_damaged_main = false);
  // is_archive, and when it fails "The archive is either in unknown format
  // or damaged" and the end of the process with code 2.
  void check_archive(bool accept_damaged_main = false);

  // Reads the header at the file position. Returns the header bytes read,
  // 0 at the end of the archive or after an error that stops the walk.
  size_t read_header();
  void seek_to_next_block();
  // Reads headers until one of type (0 at an end block unless type is the
  // end block, or at the end of the archive). Runs the cancellation check
  // every 128 headers.
  size_t search_block(uint8_t type);
  // Reads headers until a service block named exactly name; 0 at an end
  // block or the end of the archive.
  size_t search_service_block(const char* name);

  char* password;  // kArchivePasswordSize bytes, ANSI text
  int64_t sfx_offset = 0;
  int64_t current_block_pos = 0;
  int64_t next_block_pos = 0;
  uint8_t block_type = 0;

  MainBlock main_block;
  FileBlock file_block;
  ServiceBlock service_block;
  EndBlock end_block;
  // The sub-block data of the last service block.
  ByteBuffer service_sub_data;

  // From the main block (the comment flag also from the "CMT" pre-scan).
  bool solid = false;
  bool has_comment = false;
  bool headers_encrypted = false;

  // Low 16 bits of the inverted CRC-32 over the part of the last header its
  // stored CRC covers.
  uint16_t computed_header_crc = 0;
  bool broken_header = false;

  // For the comment and other service data (archive_comment.h).
  ArchiveDataPath comment_io;

 private:
  bool find_signature();
  bool read_main_block(bool accept_damaged_main);
  void prescan_comment();
  bool set_up_header_cipher(const uint8_t* salt);
  size_t corrupt_header();
  size_t wrong_password();

  char own_password_[kArchivePasswordSize] = {};
  ArchiveCipher header_cipher_;
  uint8_t header_salt_[8] = {};
  ByteBuffer header_;
};
