// "l": lists the blocks of an archive or an installer.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/byte_order.h"
#include "tools/jaxpack/archive_scan.h"
#include "tools/jaxpack/commands.h"
#include "tools/jaxpack/data_check.h"
#include "tools/jaxpack/exit_codes.h"
#include "tools/jaxpack/listing_format.h"
#include "tools/jaxpack/name_field_encoder.h"
#include "tools/jaxpack/progress.h"
#include "tools/jaxpack/read_session.h"

namespace jaxpack {
namespace {

void print_main(const ArchiveScanner& scanner, const std::string& path) {
  std::printf("Archive: %s\n", path.c_str());
  if (scanner.sfx_offset() > 0)
    std::printf("Installer: the archive starts at offset %" PRIu64 "\n", scanner.sfx_offset());
  const MainBlock& main = scanner.main_block().main;
  std::string traits;
  const struct {
    uint16_t flag;
    const char* text;
  } flags[] = {{kMainVolume, "volume"},
               {kMainOldComment, "old-style comment"},
               {kMainLocked, "locked"},
               {kMainSolid, "solid"},
               {kMainRecoveryRecord, "recovery record"},
               {kMainEncryptedHeaders, "encrypted headers"},
               {kMainFirstVolume, "first volume"}};
  for (const auto& flag : flags) {
    if (main.head.flags & flag.flag) traits += std::string(traits.empty() ? "" : ", ") + flag.text;
  }
  if (main.head.flags & kMainEncryptionVersion) {
    traits += std::string(traits.empty() ? "" : ", ") + "encryption version " +
              std::to_string(main.encryption_version);
  }
  if (!traits.empty()) std::printf("Archive flags: %s\n", traits.c_str());
  if (!scanner.main_block().crc_ok) std::printf("The archive header is corrupt\n");
  std::printf("\n%-7s %12s %12s  %-19s %4s %4s %-6s %s\n", "Attr", "Size", "Packed", "Modified", "Ver",
              "Meth", "Flags", "Name");
}

void print_data_block(const ScannedBlock& block) {
  const DataBlock& data = *block.data_block();
  const bool file = block.head.type == kBlockFile;
  const bool folder = file && block.file.is_folder();
  std::string name = display_name(data);
  if (!file) name = "<" + name + "> service";
  if (!block.crc_ok) name += "  (header CRC failed)";
  char method[8];
  std::snprintf(method, sizeof method, "m%d", data.method >= 0x30 ? data.method - 0x30 : data.method);
  std::printf("%-7s %12s %12" PRIu64 "  %-19s %4u %4s %-6s %s\n", file ? attributes_text(data).c_str() : "-",
              folder ? "<dir>" : std::to_string(data.unpacked_size).c_str(), data.packed_size,
              dos_time_text(data.dos_mtime).c_str(), data.unpack_version, method, flags_text(data).c_str(),
              name.c_str());
}

// The comment as text: UTF-16 comments (attribute bit 0) as UTF-8.
void print_comment(const std::vector<uint8_t>& bytes, bool utf16) {
  std::string text;
  if (utf16) {
    std::u16string wide;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      wide.push_back(static_cast<char16_t>(load_le16(&bytes[i])));
    text = to_utf8(wide);
  } else {
    text.assign(bytes.begin(), bytes.end());
  }
  std::fputs("\nComment:\n", stdout);
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (text.back() != '\n') std::fputc('\n', stdout);
}

}  // namespace

int run_list(const CommandLine& command) {
  ArchiveScanner scanner;
  if (const int code = open_for_reading(command, scanner)) return code;
  print_main(scanner, command.archive);
  int code = scanner.main_block().crc_ok ? kExitOk : kExitCrc;
  uint64_t files = 0, folders = 0, bytes = 0;
  // The comment is the installer's text and script: shown after the list.
  Progress progress("jaxpack: reading the comment", 0);
  DataCheck comment_reader(scanner, progress);
  std::vector<uint8_t> comment;
  std::string comment_note;
  bool comment_utf16 = false;
  bool ended = false;
  ScannedBlock block;
  std::string error;
  for (;;) {
    const ArchiveScanner::Step step = scanner.next(block, error);
    if (step == ArchiveScanner::Step::end_of_file) break;
    if (step == ArchiveScanner::Step::error) {
      std::fprintf(stderr, "jaxpack: %s at offset %" PRIu64 "\n", error.c_str(), block.position);
      code = kExitCrc;
      break;
    }
    if (!block.crc_ok && !block.zero_tail_accepted) code = kExitCrc;
    if (block.data_block()) {
      print_data_block(block);
      if (block.head.type == kBlockService && block.service.is_named(kServiceComment) && block.crc_ok) {
        comment_utf16 = (block.service.attributes & kCommentIsUtf16) != 0;
        if (comment_reader.check(block, comment_note, &comment) != DataCheck::Result::ok) {
          comment.clear();
          std::fprintf(stderr, "jaxpack: the comment cannot be shown: %s\n", comment_note.c_str());
        }
      }
      if (block.head.type == kBlockFile) {
        if (block.file.is_folder()) {
          folders++;
        } else {
          files++;
          bytes += block.file.unpacked_size;
        }
      }
    } else if (block.head.type == kBlockEnd) {
      ended = true;
      break;
    } else {
      std::printf("%-7s %12s %12" PRIu64 "  %-19s %4s %4s %-6s <%s>\n", "-", "-", block.data_size, "-", "-",
                  "-", "-", block_label(block).c_str());
    }
  }
  std::printf("\n%" PRIu64 " files, %" PRIu64 " folders, %" PRIu64 " bytes\n", files, folders, bytes);
  if (!comment.empty()) print_comment(comment, comment_utf16);
  if (!ended && code == kExitOk) {
    std::fputs("jaxpack: the archive has no end block\n", stderr);
    code = kExitMinor;
  }
  return code;
}

}  // namespace jaxpack
