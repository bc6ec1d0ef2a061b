#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/block_records.h"
#include "tools/jaxpack/byte_streams.h"
#include "tools/jaxpack/name_field_encoder.h"

namespace jaxpack {

class VolumeWriter;
struct DataBlockFields;

// Encryption of what the writer emits. The AES code lives outside the writer
// (block_encryption.h), so builds that never encrypt do not link it.
class BlockEncryption {
 public:
  virtual ~BlockEncryption() = default;
  // Headers after the main block are encrypted (main flag 0x0080); service
  // block data (the comment) is then encrypted too.
  virtual bool encrypts_headers() const = 0;
  virtual bool encrypts_data() const = 0;
  // The unpack version stored files get; it selects the key derivation.
  virtual uint8_t stored_unpack_version() const = 0;
  // The bytes a header occupies on disk: a fresh salt, then the header
  // padded to whole AES blocks and encrypted.
  virtual bool seal_header(const std::vector<uint8_t>& header, std::vector<uint8_t>& out) = 0;
  // Starts the data of one block: a fresh salt and the key that the reader
  // derives for that salt and unpack version.
  virtual bool begin_data(uint8_t unpack_version, std::array<uint8_t, kSaltSize>& salt) = 0;
  // Encrypts size bytes (a multiple of 16) in place, continuing the chain.
  virtual void encrypt_data(uint8_t* data, size_t size) = 0;
};

// Compression of file data. The LZ encoder lives outside the writer
// (lz_packer.h), so builds that only store do not link it.
class DataPacker {
 public:
  virtual ~DataPacker() = default;
  // The file header's method byte, 0x31 to 0x35.
  virtual uint8_t method() const = 0;
  // The packed stream of one file. continue_solid: the file is unpacked with
  // the state the previous file left (the solid flag); false starts afresh.
  virtual std::vector<uint8_t> pack(const uint8_t* data, size_t size, bool continue_solid) = 0;
  // The same stream in pieces, for files too large to hold: begin_file,
  // then the bytes in order, each piece appending its packed bytes to out;
  // the piece with last = true (possibly empty) ends the file. Filters,
  // which need a whole file, are left out.
  virtual void begin_file(bool continue_solid) = 0;
  virtual void pack_part(const uint8_t* data, size_t size, bool last, std::vector<uint8_t>& out) = 0;
};

// Encrypted data occupies whole AES blocks.
inline uint64_t encrypted_size(uint64_t size) { return (size + 15) & ~uint64_t{15}; }

// What "a" does with a symbolic link inside a folder it stores.
enum class LinkHandling { store, follow, skip };

struct ArchiveOptions {
  bool solid = false;
  bool first_volume = false;  // marks the archive as the first volume of a set
  std::optional<uint8_t> encryption_version;
  WideNameForm name_form = WideNameForm::packed;
  uint8_t host_system = kHostLastDosAttributes;
  BlockEncryption* encryption = nullptr;  // not owned; none: nothing encrypted
  DataPacker* packer = nullptr;           // not owned; none: files are stored
  // The unpack version of packed files that are not encrypted (29 or 36);
  // encrypted ones take the encryption's, which selects the key derivation.
  uint8_t packed_unpack_version = 29;
  // Not owned; set: the archive goes out as a set of volumes through it,
  // not into the writer's sink.
  VolumeWriter* volumes = nullptr;
  // Files up to this size are read whole, so that the filters (which need
  // a whole file) can go over them; larger ones are read and packed in
  // pieces, straight into a sink that can seek, in bounded memory.
  uint64_t whole_file_bytes = uint64_t{16} << 20;
};

// What the archive records about a file or folder besides its data.
struct EntryInfo {
  std::u16string name;  // relative path, "\" between components
  uint32_t attributes = 0;
  ArchiveTime mtime;
  ArchiveTime ctime;
  ArchiveTime atime;
  // Keeps what the extended time field holds (an odd second, fractions,
  // other times); the field is written only when there is such a thing.
  bool extended_time = true;

  // For test archives. raw_name: the name field exactly as given, no checks.
  std::optional<std::vector<uint8_t>> raw_name;
  uint16_t extra_flags = 0;  // e.g. kFileOldVersion
  bool force_large_sizes = false;
  bool damage_data_crc = false;
  bool damage_header_crc = false;
};

// Writes one archive, files stored or packed, block by block into a sink:
// start(), then an optional comment, then files, folders and service blocks
// in the order given, then finish(). Every call returns false on a failure,
// after which error() says why and the archive is unusable.
class ArchiveWriter {
 public:
  ArchiveWriter(ByteSink& sink, const ArchiveOptions& options) : sink_(sink), options_(options) {}

  // Signature and main block.
  bool start();
  // The archive comment ("CMT" service block); must directly follow start()
  // so that readers find it before the first file.
  bool add_comment(const std::vector<uint8_t>& text, bool utf16 = false);
  bool add_folder(const EntryInfo& info);
  bool add_file(const EntryInfo& info, DataSource& data);
  // A service block with stored data.
  bool add_service(const std::string& name, const std::vector<uint8_t>& data,
                   const std::vector<uint8_t>& sub_data = {}, uint32_t sub_flags = 0);
  // A block of a kind readers do not know, with a data area (flag 0x8000).
  bool add_unknown_block(uint8_t type, const std::vector<uint8_t>& data);
  // The end block.
  bool finish();

  const std::string& error() const { return error_; }
  // The file added last was not the same at the end of reading as when it
  // was opened (it grew, shrank or got a new time): the archive holds the
  // bytes read, with their CRC, but they may not be the file as it is.
  bool last_file_changed() const { return last_file_changed_; }
  // The bytes of the blocks' data areas written so far: file data as
  // stored (packed, encrypted), and the data of service and unknown blocks.
  // The rest of the archive is its signature and headers.
  uint64_t data_bytes() const { return data_bytes_; }

 private:
  bool fail(std::string message);
  bool put(const std::vector<uint8_t>& bytes);
  // Every header after the main block goes through here to be encrypted.
  bool put_header(const std::vector<uint8_t>& header);
  // Writes data, encrypted when encrypting (its salt already begun).
  bool put_data(const std::vector<uint8_t>& data, bool encrypt);
  bool encrypts_data() const { return options_.encryption && options_.encryption->encrypts_data(); }
  bool encrypts_headers() const { return options_.encryption && options_.encryption->encrypts_headers(); }
  bool check_name(const EntryInfo& info);
  // The header fields every file gets, sizes and CRC aside.
  DataBlockFields file_fields(const EntryInfo& info) const;
  void set_method(DataBlockFields& fields, bool packed) const;
  // Encrypting: the flag, the salt, and the key for the block's data.
  bool begin_encryption(const EntryInfo& info, DataBlockFields& fields);
  // Reads until want bytes are in buffer or the data ends.
  bool read_piece(const EntryInfo& info, DataSource& data, uint8_t* buffer, size_t want, size_t& filled);
  // After the bytes stored: whether more followed or the file changed.
  bool check_unchanged(const EntryInfo& info, DataSource& data, uint64_t read);
  // A file read and packed in pieces straight into the sink; its header
  // is written first and completed when the sizes and the CRC are known.
  bool add_streamed_file(const EntryInfo& info, DataSource& data, uint64_t expected);
  bool rewrite_header(uint64_t at, uint64_t size, const DataBlockFields& fields, bool damage_crc);
  // Volumes: a block's data goes to the volume writer all at once, as
  // stored (encrypted when encrypt), to be cut into parts unless whole.
  bool put_to_volumes(const DataBlockFields& fields, std::vector<uint8_t> data, bool encrypt,
                      bool damage_header_crc = false, bool whole = false);

  ByteSink& sink_;
  ArchiveOptions options_;
  bool files_written_ = false;
  // The packer's state is the decoder's: the last packed file was kept.
  bool packer_live_ = false;
  bool last_file_changed_ = false;
  uint64_t data_bytes_ = 0;
  std::string error_;
};

}  // namespace jaxpack
