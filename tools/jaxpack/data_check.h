#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tools/jaxpack/archive_scan.h"
#include "tools/jaxpack/progress.h"

class LzDecoder;

namespace jaxpack {

// Unpacks the data of file and service blocks, in archive order, and
// compares the CRC of the result with the stored one: stored data directly,
// packed data through the module's own decoder, decrypting either with the
// password first. A file split over volumes is checked at its last part,
// its parts' data read from their volumes in turn.
class DataCheck {
 public:
  // continued: a part that continues in the next volume, checked there.
  enum class Result { ok, crc_failed, skipped, continued };

  DataCheck(ArchiveScanner& scanner, Progress& progress);
  ~DataCheck();
  // The next volume of a set: the blocks checked from now on are its.
  void move_to_volume(ArchiveScanner& scanner, std::string path);
  DataCheck(const DataCheck&) = delete;
  DataCheck& operator=(const DataCheck&) = delete;

  // note says why when the result is not ok. unpacked, when given,
  // receives the block's bytes as unpacked.
  Result check(const ScannedBlock& block, std::string& note, std::vector<uint8_t>* unpacked = nullptr);

 private:
  Result check_data(const ScannedBlock& block, std::string& note, std::vector<uint8_t>* unpacked);

  ArchiveScanner* scanner_;
  std::string volume_path_;
  // Where the data of the parts of a split file seen so far lie.
  struct Part {
    std::string volume;
    uint64_t position = 0;
    uint64_t size = 0;
  };
  std::vector<Part> parts_;
  // Files of a solid run continue the decoder state of the file before; the
  // comment gets a decoder of its own, as in the module.
  std::unique_ptr<LzDecoder> file_decoder_;
  std::unique_ptr<LzDecoder> service_decoder_;
  class Channel;
  std::unique_ptr<Channel> channel_;
  // A solid file can only be checked when no packed file before it in the
  // run was skipped: the decoder would lack the bytes that one left.
  bool solid_chain_ok_ = true;
};

}  // namespace jaxpack
