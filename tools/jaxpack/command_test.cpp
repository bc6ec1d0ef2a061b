// "t": tests an archive: every header CRC, and the data CRC of every file
// and service block whose data it can unpack.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "crypt/archive_cipher.h"
#include "crypt/crc32.h"
#include "crypt/key_derivation.h"
#include "tools/jaxpack/archive_scan.h"
#include "tools/jaxpack/commands.h"
#include "tools/jaxpack/exit_codes.h"
#include "tools/jaxpack/installer_layout.h"
#include "tools/jaxpack/progress.h"
#include "tools/jaxpack/read_session.h"

namespace jaxpack {
namespace {

enum class DataResult { ok, crc_failed, skipped };

constexpr size_t kPiece = 1 << 16;  // a multiple of the AES block

// The CRC the block's data has once unpacked (here: stored, so once
// decrypted), compared with the stored one.
DataResult test_data(ArchiveScanner& scanner, const ScannedBlock& block, Progress& progress, std::string& note) {
  const DataBlock& data = *block.data_block();
  if (block.head.type == kBlockFile && block.file.is_folder()) return DataResult::ok;
  if (data.has(kFileContinuedFromPrevious) || data.has(kFileContinuesInNext)) {
    note = "spans volumes, not tested";
    return DataResult::skipped;
  }
  if (data.method != kMethodStored) {
    note = "cannot test method yet";
    return DataResult::skipped;
  }
  const bool encrypted = data.has(kFileEncrypted);
  ArchiveCipher cipher;
  if (encrypted) {
    if (scanner.password().empty()) {
      note = "encrypted, no password given (-p)";
      return DataResult::skipped;
    }
    if (data.unpack_version < 29) {
      note = "encrypted with a scheme older than version 29, not tested";
      return DataResult::skipped;
    }
    derive_key(cipher, data.has(kFileSalt) ? data.salt : nullptr, scanner.password().c_str(),
               data.unpack_version >= 36, false);
  }
  if (data.packed_size < data.unpacked_size) {
    note = "stored data shorter than the file";
    return DataResult::crc_failed;
  }
  std::vector<uint8_t> piece(kPiece);
  uint32_t crc = 0xFFFFFFFF;
  uint64_t left = data.packed_size, unpacked_left = data.unpacked_size, at = block.data_position;
  while (left > 0) {
    const size_t want = left < piece.size() ? static_cast<size_t>(left) : piece.size();
    size_t got = 0;
    if (!scanner.read_at(at, piece.data(), want, got) || got < want) {
      note = "unexpected end of archive";
      return DataResult::crc_failed;
    }
    if (encrypted) cbc_decrypt(cipher, piece.data(), static_cast<int32_t>(got));
    const size_t counted = unpacked_left < got ? static_cast<size_t>(unpacked_left) : got;
    crc = crc32_update(crc, piece.data(), static_cast<uint32_t>(counted));
    unpacked_left -= counted;
    left -= got;
    at += got;
    progress.advance(got);
  }
  if (~crc != data.data_crc) {
    note = encrypted ? "CRC failed (wrong password?)" : "CRC failed";
    return DataResult::crc_failed;
  }
  return DataResult::ok;
}

}  // namespace

int run_test(const CommandLine& command) {
  ArchiveScanner scanner;
  if (const int code = open_for_reading(command, scanner)) return code;
  int code = kExitOk;
  auto raise = [&code](int to) {
    if (to > code) code = to;
  };
  if (scanner.sfx_offset() > kLastSignaturePosition) {
    std::printf("Warning: the archive starts at offset %" PRIu64 ", beyond where the module looks for it\n",
                scanner.sfx_offset());
    raise(kExitMinor);
  }
  if (!scanner.main_block().crc_ok) {
    std::printf("The archive header is corrupt\n");
    raise(kExitCrc);
  }
  Progress progress("jaxpack: testing " + command.archive, scanner.file_size() - scanner.sfx_offset());
  uint64_t tested = 0;
  bool ended = false;
  ScannedBlock block;
  std::string error;
  for (;;) {
    const ArchiveScanner::Step step = scanner.next(block, error);
    if (step == ArchiveScanner::Step::end_of_file) break;
    if (step == ArchiveScanner::Step::error) {
      progress.finish();
      std::printf("%s at offset %" PRIu64 "\n", error.c_str(), block.position);
      raise(kExitCrc);
      break;
    }
    if (block.head.type == kBlockEnd) {
      ended = true;
      break;
    }
    if (!block.data_block()) continue;  // other kinds carry nothing to check
    const std::string name = block_label(block);
    if (!block.crc_ok) {
      progress.finish();
      std::printf("%-40s header CRC failed\n", name.c_str());
      raise(kExitCrc);
      continue;
    }
    std::string note;
    const DataResult result = test_data(scanner, block, progress, note);
    progress.finish();
    if (result == DataResult::ok) {
      std::printf("%-40s OK\n", name.c_str());
      tested++;
    } else {
      std::printf("%-40s %s\n", name.c_str(), note.c_str());
      raise(result == DataResult::crc_failed ? kExitCrc : kExitMinor);
    }
  }
  progress.finish();
  if (!ended && code != kExitCrc) {
    std::printf("The archive has no end block\n");
    raise(kExitMinor);
  }
  std::printf("%s\n", code == kExitOk ? "All OK" : code == kExitMinor ? "Tested with warnings" : "Errors found");
  return code;
}

}  // namespace jaxpack
