/*
 * Tests, and can keep, the unpacked data of file and service blocks. DataCheck collects the parts
 * of a file split between volumes until the part that ends it. It then hands them to Channel,
 * which reads each part from the current scanner or from an earlier volume's file, decrypts whole
 * AES blocks and takes the CRC of what the decoder writes. move_to_volume must be called whenever
 * a new volume is entered, before the old scanner goes away, so that pending parts keep a path to
 * their volume. One decoder serves files and another serves service blocks, and solid_chain_ok_
 * records whether the last compressed file was unpacked.
 */
#include "tools/jaxpack/data_check.h"

#include <cstdio>
#include <vector>

#include "crypt/archive_cipher.h"
#include "crypt/crc32.h"
#include "crypt/key_derivation.h"
#include "unpack/lz_decoder.h"
#include "unpack/unpack_io.h"

namespace jaxpack {

// The packed bytes of one block from the archive, decrypted, and the CRC of
// what comes out.
class DataCheck::Channel : public UnpackIO {
 public:
  // scanner_ changes with each volume through set_scanner; progress is advanced by each packed
  // byte read.
  Channel(ArchiveScanner& scanner, Progress& progress) : scanner_(&scanner), progress_(progress) {}
  ~Channel() override { close_volume(); }
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  void set_scanner(ArchiveScanner& scanner) { scanner_ = &scanner; }

  // parts: where the packed bytes lie, in order; a part with an empty
  // volume lies in the scanner's file.
  void start(std::vector<Part> parts, uint64_t unpacked, ArchiveCipher* cipher, std::vector<uint8_t>* kept) {
    kept_ = kept;
    if (kept_) kept_->clear();
    parts_ = std::move(parts);
    part_ = 0;
    packed_left_ = 0;
    for (const Part& part : parts_) packed_left_ += part.size;
    // With no parts, every read returns 0 at once.
    position_ = parts_.empty() ? 0 : parts_[0].position;
    part_left_ = parts_.empty() ? 0 : parts_[0].size;
    // A volume file left open by the previous block is closed.
    close_volume();
    unpacked_left_ = unpacked;
    cipher_ = cipher;
    crc_ = 0xFFFFFFFF;
    written_ = 0;
    failed_ = false;
  }

  int32_t read_packed(uint8_t* buffer, int32_t count) override {
    // 0 means the end of the data to the caller: all packed bytes are read, or nothing was asked
    // for.
    if (packed_left_ == 0 || count <= 0) return 0;
    uint64_t want = static_cast<uint64_t>(count) < packed_left_ ? static_cast<uint64_t>(count) : packed_left_;
    // Decryption goes in whole AES blocks; encrypted data is a multiple of
    // them, so only the caller's count can split one.
    if (cipher_ && want >= 16) want &= ~uint64_t{15};
    // A cipher request for 40 bytes reads 32; one for fewer than 16 returns 0, read as the end of
    // the data.
    if (cipher_ && want < 16) return 0;
    uint64_t filled = 0;
    while (filled < want) {
      // Moves past used-up parts, closing the open volume file so that the next part opens its
      // own.
      while (part_left_ == 0 && part_ + 1 < parts_.size()) {
        part_++;
        position_ = parts_[part_].position;
        part_left_ = parts_[part_].size;
        close_volume();
      }
      // At most what is left in this part: with 100 bytes wanted and 30 left in part 0, the loop
      // reads 30 and then 70 from part 1.
      const uint64_t step = want - filled < part_left_ ? want - filled : part_left_;
      size_t got = 0;
      // A step of 0 means the parts ran out before the count; a read that fails or comes up short
      // marks the block failed and returns -1.
      if (step == 0 || !read_part(buffer + filled, static_cast<size_t>(step), got) || got < step) {
        failed_ = true;
        return -1;
      }
      position_ += got;
      part_left_ -= got;
      filled += got;
    }
    // Decrypted only after all of want is gathered, so an AES block split across two volumes is
    // whole.
    if (cipher_) cbc_decrypt(*cipher_, buffer, static_cast<int32_t>(filled));
    packed_left_ -= filled;
    progress_.advance(filled);
    return static_cast<int32_t>(filled);
  }

  void write_unpacked(const uint8_t* data, int32_t length) override {
    // Stored data is padded to AES blocks; the CRC covers the file's bytes.
    const uint64_t counted =
        static_cast<uint64_t>(length) < unpacked_left_ ? static_cast<uint64_t>(length) : unpacked_left_;
    // Clipped to the file's size: a 20-byte stored file padded to 32 adds 20 bytes to the CRC and
    // 32 to written_.
    crc_ = crc32_update(crc_, data, static_cast<uint32_t>(counted));
    if (kept_) kept_->insert(kept_->end(), data, data + counted);
    unpacked_left_ -= counted;
    // written_ counts every byte, padding included, and is compared with the size only for
    // compressed data.
    written_ += static_cast<uint64_t>(length);
  }

  uint32_t crc() const { return ~crc_; }
  uint64_t written() const { return written_; }
  bool failed() const { return failed_; }

 private:
  bool read_part(uint8_t* buffer, size_t size, size_t& got) {
    const std::string& volume = parts_[part_].volume;
    // A part with no volume name lies in the current scanner's file, read at its absolute
    // position.
    if (volume.empty()) return scanner_->read_at(position_, buffer, size, got);
    // An earlier volume is opened on first use and stays open until the part changes.
    if (!volume_file_) volume_file_ = std::fopen(volume.c_str(), "rb");
    got = 0;
    if (!volume_file_ || fseeko(volume_file_, static_cast<off_t>(position_), SEEK_SET) != 0) return false;
    got = std::fread(buffer, 1, size, volume_file_);
    return !std::ferror(volume_file_);
  }

  void close_volume() {
    if (volume_file_) std::fclose(volume_file_);
    volume_file_ = nullptr;
  }

  ArchiveScanner* scanner_;
  Progress& progress_;
  std::vector<Part> parts_;
  size_t part_ = 0;
  uint64_t part_left_ = 0;
  std::FILE* volume_file_ = nullptr;
  uint64_t position_ = 0;
  uint64_t packed_left_ = 0;
  uint64_t unpacked_left_ = 0;
  ArchiveCipher* cipher_ = nullptr;
  uint32_t crc_ = 0xFFFFFFFF;
  uint64_t written_ = 0;
  bool failed_ = false;
  std::vector<uint8_t>* kept_ = nullptr;
};

DataCheck::DataCheck(ArchiveScanner& scanner, Progress& progress)
    : scanner_(&scanner), channel_(std::make_unique<Channel>(scanner, progress)) {}

void DataCheck::move_to_volume(ArchiveScanner& scanner, std::string path) {
  // The parts read so far lie in the volumes before: named from now on.
  for (Part& part : parts_) {
    // Parts already named keep their volume; only those read from the volume being left get its
    // path.
    if (part.volume.empty()) part.volume = volume_path_;
  }
  scanner_ = &scanner;
  volume_path_ = std::move(path);
  channel_->set_scanner(scanner);
}

DataCheck::~DataCheck() = default;

DataCheck::Result DataCheck::check(const ScannedBlock& block, std::string& note,
                                   std::vector<uint8_t>* unpacked) {
  const bool file = block.head.type == kBlockFile;
  // A folder has no data, so it counts as OK without any reading.
  if (file && block.file.is_folder()) return Result::ok;
  const Result result = check_data(block, note, unpacked);
  // Only compressed files update the solid chain: a skipped one breaks it, while one whose CRC
  // failed was still unpacked.
  if (file && block.file.method != kMethodStored) solid_chain_ok_ = result != Result::skipped;
  return result;
}

DataCheck::Result DataCheck::check_data(const ScannedBlock& block, std::string& note,
                                        std::vector<uint8_t>* unpacked) {
  const DataBlock& data = *block.data_block();
  const bool file = block.head.type == kBlockFile;
  std::vector<Part> parts;
  if (data.has(kFileContinuedFromPrevious) || data.has(kFileContinuesInNext)) {
    // The part before this one lies in a volume that was not read, so the file cannot be put
    // together.
    if (data.has(kFileContinuedFromPrevious) && parts_.empty()) {
      note = "continued from a volume before this one, not tested";
      return Result::skipped;
    }
    // A first part starts a fresh collection, dropping parts left over from a file that never
    // ended.
    if (!data.has(kFileContinuedFromPrevious)) parts_.clear();
    // The volume stays empty until move_to_volume names it.
    parts_.push_back({{}, block.data_position, data.packed_size});
    if (data.has(kFileContinuesInNext)) {
      note = "continues in the next volume";
      return Result::continued;
    }
    // The last part: its header holds the file's CRC and sizes.
    parts.swap(parts_);
  } else {
    parts.push_back({{}, block.data_position, data.packed_size});
  }
  uint64_t packed_size = 0;
  for (const Part& part : parts) packed_size += part.size;
  const bool stored = data.method == kMethodStored;
  // Compressed data is decoded only for unpack versions 29 and 36; stored data of any version is
  // read.
  if (!stored && data.unpack_version != 29 && data.unpack_version != 36) {
    note = "cannot test unpack version " + std::to_string(data.unpack_version);
    return Result::skipped;
  }
  const bool solid = file && !stored && data.has(kFileSolid);
  if (solid && !solid_chain_ok_) {
    note = "solid, and the file before it was not unpacked: not tested";
    return Result::skipped;
  }
  const bool encrypted = data.has(kFileEncrypted);
  ArchiveCipher cipher;
  if (encrypted) {
    if (scanner_->password().empty()) {
      note = "encrypted, no password given (-p)";
      return Result::skipped;
    }
    if (data.unpack_version < 29) {
      note = "encrypted with a scheme older than version 29, not tested";
      return Result::skipped;
    }
    derive_key(cipher, data.has(kFileSalt) ? data.salt : nullptr, scanner_->password().c_str(),
               data.unpack_version >= 36, false);
  }
  // A 100-byte file stored in 96 packed bytes fails here, before any reading.
  if (stored && packed_size < data.unpacked_size) {
    note = "stored data shorter than the file";
    return Result::crc_failed;
  }

  channel_->start(std::move(parts), data.unpacked_size, encrypted ? &cipher : nullptr, unpacked);
  if (stored) {
    // Stored data is copied in 64 KiB pieces until read_packed returns 0 or -1.
    std::vector<uint8_t> piece(1 << 16);
    for (;;) {
      const int32_t got = channel_->read_packed(piece.data(), static_cast<int32_t>(piece.size()));
      if (got <= 0) break;
      channel_->write_unpacked(piece.data(), got);
    }
  } else {
    // Each decoder is made once and reused, so solid state carries from one file to the next, and
    // service blocks never touch the files' decoder.
    std::unique_ptr<LzDecoder>& decoder = file ? file_decoder_ : service_decoder_;
    if (!decoder) {
      decoder = std::make_unique<LzDecoder>(channel_.get());
      decoder->set_up();
    }
    decoder->set_dest_size(static_cast<int64_t>(data.unpacked_size));
    decoder->decode_file(data.unpack_version, solid);
  }
  // Checked before the CRC, so a short read is reported as the end of the archive rather than a
  // CRC failure.
  if (channel_->failed()) {
    note = "unexpected end of archive";
    return Result::crc_failed;
  }
  // Stored data may be padded past the file's size, so only compressed data must match it byte for
  // byte in length.
  if (channel_->crc() != data.data_crc || (!stored && channel_->written() != data.unpacked_size)) {
    note = encrypted ? "CRC failed (wrong password?)" : "CRC failed";
    return Result::crc_failed;
  }
  return Result::ok;
}

}  // namespace jaxpack
