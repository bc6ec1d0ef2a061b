// "t": tests an archive: every header CRC, and the data CRC of every file
// and service block whose data it can unpack.
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>

#include "archive/block_format.h"
#include "tools/jaxpack/archive_scan.h"
#include "tools/jaxpack/commands.h"
#include "tools/jaxpack/data_check.h"
#include "tools/jaxpack/exit_codes.h"
#include "tools/jaxpack/installer_layout.h"
#include "tools/jaxpack/progress.h"
#include "tools/jaxpack/read_session.h"

namespace jaxpack {

// Tests volume by volume as run_list lists, printing a line for each data block; raise keeps the
// numerically largest exit code seen so far.
int run_test(const CommandLine& command) {
  auto scanner = std::make_unique<ArchiveScanner>();
  if (const int code = open_for_reading(command, *scanner)) return code;
  int code = kExitOk;
  auto raise = [&code](int to) {
    if (to > code) code = to;
  };
  // An archive this far in is still tested, but only as a warning.
  if (scanner->sfx_offset() > kLastSignaturePosition) {
    std::printf("Warning: the archive starts at offset %" PRIu64 ", beyond where the module looks for it\n",
                scanner->sfx_offset());
    raise(kExitMinor);
  }
  if (!scanner->main_block().crc_ok) {
    std::printf("The archive header is corrupt\n");
    raise(kExitCrc);
  }
  // The module refuses the whole archive for this, as it does for damage.
  const unsigned encryption_version = scanner->main_block().main.encryption_version;
  if (!encryption_version_readable(encryption_version)) {
    std::printf("Encryption version %u: the module opens no such archive\n", encryption_version);
    raise(kExitCrc);
  }
  // The total counts the archive's bytes after any module and catalogue.
  Progress progress("jaxpack: testing " + command.archive, scanner->file_size() - scanner->sfx_offset());
  DataCheck data_check(*scanner, progress);
  std::string volume = command.archive;
  // Records the first volume's path so that parts of a split file can later be read again from it.
  data_check.move_to_volume(*scanner, volume);
  bool ended = false;
  for (;;) {
    ended = false;
    bool next_volume = false;
    ScannedBlock block;
    std::string error;
    for (;;) {
      const ArchiveScanner::Step step = scanner->next(block, error);
      if (step == ArchiveScanner::Step::end_of_file) break;
      if (step == ArchiveScanner::Step::error) {
        // The progress display is ended before each result line is printed.
        progress.finish();
        std::printf("%s at offset %" PRIu64 "\n", error.c_str(), block.position);
        raise(kExitCrc);
        break;
      }
      const std::string name = block.head.type == kBlockEnd ? "end of archive" : block_label(block);
      // An accepted zero tail prints nothing here despite its CRC.
      if (!block.crc_ok && !block.zero_tail_accepted) {
        progress.finish();
        std::printf("%-40s header CRC failed\n", name.c_str());
        raise(kExitCrc);
      }
      if (block.head.type == kBlockEnd) {
        ended = true;
        next_volume = block.crc_ok && (block.head.flags & kEndNextVolume) != 0;
        break;
      }
      // Other kinds carry nothing to check; a damaged header's sizes and
      // flags are not to be trusted for its data.
      if (!block.data_block() || !block.crc_ok) continue;
      std::string note;
      const DataCheck::Result result = data_check.check(block, note);
      progress.finish();
      if (result == DataCheck::Result::ok) {
        std::printf("%-40s OK\n", name.c_str());
      } else if (result != DataCheck::Result::continued) {
        std::printf("%-40s %s\n", name.c_str(), note.c_str());
        // Bad data is an error; skipped blocks (no password, unknown version, broken solid chain)
        // are only warnings.
        raise(result == DataCheck::Result::crc_failed ? kExitCrc : kExitMinor);
      }
    }
    if (!next_volume) break;
    // A set: every volume after this one, as the module reads them.
    const bool new_numbering = (scanner->main_block().main.head.flags & kMainNewNumbering) != 0;
    const std::string next = next_volume_file(volume, new_numbering);
    if (next.empty()) {
      std::printf("The volume after %s is absent\n", volume.c_str());
      raise(kExitMinor);
      break;
    }
    auto next_scanner = std::make_unique<ArchiveScanner>();
    if (!next_scanner->open(next, error)) {
      std::printf("%s\n", error.c_str());
      raise(kExitCrc);
      break;
    }
    // Each volume gets the password of the one before it, which traces back to the first.
    next_scanner->set_password(scanner->password());
    std::printf("Volume %s\n", next.c_str());
    // Must come before the move below, which destroys the old scanner: parts still pending in it
    // get its path first.
    data_check.move_to_volume(*next_scanner, next);
    scanner = std::move(next_scanner);
    volume = next;
  }
  progress.finish();
  // Not reported on top of a CRC error, which can itself have cut the reading short.
  if (!ended && code != kExitCrc) {
    std::printf("The archive has no end block\n");
    raise(kExitMinor);
  }
  std::printf("%s\n", code == kExitOk      ? "All OK"
                      : code == kExitMinor ? "Tested with warnings"
                                           : "Errors found");
  return code;
}

}  // namespace jaxpack
