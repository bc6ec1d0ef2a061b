// "l": lists what an archive or an installer holds, a volume set whole from
// its first volume, as ls and tar list files: mode, size, packed size,
// ratio, time, method, flags and name, then a totals line.
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "runtime/byte_order.h"
#include "tools/jaxpack/archive_scan.h"
#include "tools/jaxpack/commands.h"
#include "tools/jaxpack/data_check.h"
#include "tools/jaxpack/exit_codes.h"
#include "tools/jaxpack/installer_layout.h"
#include "tools/jaxpack/listing_format.h"
#include "tools/jaxpack/name_field_encoder.h"
#include "tools/jaxpack/progress.h"
#include "tools/jaxpack/read_session.h"

namespace jaxpack {
namespace {

// One line of the listing. A file split between volumes is one line: its
// packed size is that of all its parts.
struct ListedEntry {
  // Attribute text for files; "-" for service blocks and blocks of other kinds.
  std::string mode;
  bool folder = false;
  bool file = false;  // false: a service block or a block of another kind
  uint64_t size = 0;
  // Unpacked size; printed and totalled only for files that are not folders.
  uint64_t packed = 0;
  std::string time;
  std::string method;
  std::string flags;
  std::string name;
};

// What stands in front of an installer's archive: the module's kind and
// size, and the message catalogue.
void print_installer(ArchiveScanner& scanner) {
  // sfx_offset is also the number of prefix bytes read below: the module, then any catalogue.
  std::printf("Installer: the archive starts at offset %" PRIu64 "\n", scanner.sfx_offset());
  std::vector<uint8_t> prefix(scanner.sfx_offset());
  size_t got = 0;
  // A short or failed read leaves only the offset line printed and changes no exit code.
  if (!scanner.read_at(0, prefix.data(), prefix.size(), got) || got != prefix.size()) return;
  const InstallerPrefix described = describe_installer_prefix(prefix);
  const char* kind = described.kind == InstallerPrefix::Kind::linux_module     ? "Linux"
                     : described.kind == InstallerPrefix::Kind::windows_module ? "Windows"
                                                                               : "unknown kind";
  std::printf("Module: %s, %" PRIu64 " bytes (%s)%s\n", kind, described.module_size,
              byte_count_text(described.module_size).c_str(),
              described.marked ? "" : "; not one of jaxpack's modules (it lacks their marker)");
  if (described.catalogue_size > 0) {
    std::printf("Message catalogue: %" PRIu64 " bytes\n", described.catalogue_size);
  } else {
    std::printf("Message catalogue: none\n");
  }
}

void print_main(ArchiveScanner& scanner, const std::string& path) {
  std::printf("Archive: %s\n", path.c_str());
  // Installer details only when bytes precede the archive; a plain archive starts at offset 0.
  if (scanner.sfx_offset() > 0) print_installer(scanner);
  const MainBlock& main = scanner.main_block().main;
  std::string traits;
  // Main-header flag bits and their words, joined with ", " in this order, e.g. "volume, solid,
  // first volume".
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
  // The version number is shown only when its flag bit says the main header carries one.
  if (main.head.flags & kMainEncryptionVersion) {
    traits += std::string(traits.empty() ? "" : ", ") + "encryption version " +
              std::to_string(main.encryption_version);
  }
  if (!traits.empty()) std::printf("Archive flags: %s\n", traits.c_str());
  // run_list also turns this into kExitCrc, but the listing goes on.
  if (!scanner.main_block().crc_ok) std::printf("The archive header is corrupt\n");
}

ListedEntry entry_of(const ScannedBlock& block) {
  ListedEntry entry;
  // File and service blocks carry a DataBlock; a service block is listed as "<name> service".
  if (const DataBlock* data = block.data_block()) {
    entry.file = block.head.type == kBlockFile;
    entry.folder = entry.file && block.file.is_folder();
    entry.mode = entry.file ? attributes_text(*data) : "-";
    entry.size = data->unpacked_size;
    entry.packed = data->packed_size;
    entry.time = dos_time_text(data->dos_mtime);
    char method[8];
    // Method codes from 0x30 up print as their digit, so 0x33 gives "m3"; smaller values print as
    // they are.
    std::snprintf(method, sizeof method, "m%d", data->method >= 0x30 ? data->method - 0x30 : data->method);
    entry.method = entry.folder ? "-" : method;
    entry.flags = flags_text(*data);
    entry.name = entry.file ? listed_name(*data) : "<" + display_name(*data) + "> service";
  } else {
    entry.mode = "-";
    // Other blocks have only their data size, shown in the Packed column.
    entry.packed = block.data_size;
    entry.time = entry.method = entry.flags = "-";
    entry.name = "<" + block_label(block) + ">";
  }
  // Appended rather than dropped, so a damaged block still appears in the list.
  if (!block.crc_ok) entry.name += "  (header CRC failed)";
  return entry;
}

void print_entries(const std::vector<ListedEntry>& entries) {
  std::printf("\n%-10s %12s %12s %5s  %-19s %-6s %-5s %s\n", "Mode", "Size", "Packed", "Ratio", "Modified",
              "Method", "Flags", "Name");
  uint64_t files = 0, folders = 0, size = 0, packed = 0;
  for (const ListedEntry& entry : entries) {
    // Only non-folder files show a size and ratio; every line shows its packed size.
    const bool sized = entry.file && !entry.folder;
    std::printf("%-10s %12s %12" PRIu64 " %5s  %-19s %-6s %-5s %s\n", entry.mode.c_str(),
                sized ? std::to_string(entry.size).c_str() : "-", entry.packed,
                sized ? ratio_text(entry.size, entry.packed).c_str() : "-", entry.time.c_str(),
                entry.method.c_str(), entry.flags.c_str(), entry.name.c_str());
    if (entry.folder) {
      folders++;
    } else if (entry.file) {
      files++;
      size += entry.size;
      packed += entry.packed;
    }
  }
  std::printf("%-10s %12s %12s %5s\n", "", "------------", "------------", "-----");
  // With two files of 100 and 50 bytes packed to 60 and 40, this prints 150, 100, their ratio and
  // "2 files, 0 folders".
  std::printf("%-10s %12" PRIu64 " %12" PRIu64 " %5s  %" PRIu64 " file%s, %" PRIu64 " folder%s\n", "", size,
              packed, ratio_text(size, packed).c_str(), files, files == 1 ? "" : "s", folders,
              folders == 1 ? "" : "s");
}

// The comment as text: UTF-16 comments (attribute bit 0) as UTF-8.
void print_comment(const std::vector<uint8_t>& bytes, bool utf16) {
  std::string text;
  if (utf16) {
    std::u16string wide;
    // Each byte pair is read little-endian as one UTF-16 unit, so bytes 0x41 0x00 give 'A'; an odd
    // last byte is dropped.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      wide.push_back(static_cast<char16_t>(load_le16(&bytes[i])));
    text = to_utf8(wide);
  } else {
    text.assign(bytes.begin(), bytes.end());
  }
  std::fputs("\nComment:\n", stdout);
  std::fwrite(text.data(), 1, text.size(), stdout);
  // A final newline is added only when the text lacks one.
  if (text.back() != '\n') std::fputc('\n', stdout);
}

}  // namespace

// Reads the first volume, then every next one that an intact end block announces, and merges the
// blocks into one listing. Any damage gives kExitCrc; a missing volume or end block gives
// kExitMinor unless the code is already worse.
int run_list(const CommandLine& command) {
  ArchiveScanner first;
  if (const int code = open_for_reading(command, first)) return code;
  print_main(first, command.archive);
  // A corrupt main header still lets the listing run, but the exit code is kExitCrc.
  int code = first.main_block().crc_ok ? kExitOk : kExitCrc;
  // The comment is the installer's text and script: shown after the list.
  Progress progress("jaxpack: reading the comment", 0);
  DataCheck comment_reader(first, progress);
  std::vector<uint8_t> comment;
  std::string comment_note;
  bool comment_utf16 = false;
  // Reset for each volume: only the last volume read decides whether the end block was seen.
  bool ended = false;
  std::vector<ListedEntry> entries;
  // Names of the volumes opened so far; back() is the one being read, used in messages and to
  // derive the next name.
  std::vector<std::string> volumes = {command.archive};
  // The volume being read: the first, then each next one of a set.
  std::unique_ptr<ArchiveScanner> next_scanner;
  ArchiveScanner* scanner = &first;
  for (;;) {
    ended = false;
    bool next_volume = false;
    ScannedBlock block;
    std::string error;
    for (;;) {
      const ArchiveScanner::Step step = scanner->next(block, error);
      // A file that stops without an end block leaves ended false, which gives the warning below.
      if (step == ArchiveScanner::Step::end_of_file) break;
      if (step == ArchiveScanner::Step::error) {
        std::fprintf(stderr, "jaxpack: %s at offset %" PRIu64 " of %s\n", error.c_str(), block.position,
                     volumes.back().c_str());
        code = kExitCrc;
        break;
      }
      // A block whose zero tail was accepted is listed without raising the exit code.
      if (!block.crc_ok && !block.zero_tail_accepted) code = kExitCrc;
      if (block.head.type == kBlockEnd) {
        ended = true;
        // Only an end block with a good CRC is trusted to say another volume follows.
        next_volume = block.crc_ok && (block.head.flags & kEndNextVolume) != 0;
        break;
      }
      const bool continued = block.head.type == kBlockFile && block.file.has(kFileContinuedFromPrevious);
      // A file split into parts of 10, 10 and 5 packed bytes is listed once with 25; a part with
      // another name, or with no entry before it, gets its own line.
      if (continued && !entries.empty() && entries.back().name == listed_name(block.file)) {
        entries.back().packed += block.file.packed_size;
        continue;
      }
      entries.push_back(entry_of(block));
      // Only the first volume's comment block, with an intact header, is unpacked into comment.
      if (scanner == &first && block.head.type == kBlockService && block.service.is_named(kServiceComment) &&
          block.crc_ok) {
        comment_utf16 = (block.service.attributes & kCommentIsUtf16) != 0;
        // A comment that cannot be read is dropped with a note; the exit code stays as it is.
        if (comment_reader.check(block, comment_note, &comment) != DataCheck::Result::ok) {
          comment.clear();
          std::fprintf(stderr, "jaxpack: the comment cannot be shown: %s\n", comment_note.c_str());
        }
      }
    }
    if (!next_volume) break;
    // The current volume's numbering flag decides how the next file name is derived.
    const bool new_numbering = (scanner->main_block().main.head.flags & kMainNewNumbering) != 0;
    const std::string next = next_volume_file(volumes.back(), new_numbering);
    if (next.empty()) {
      std::fprintf(stderr, "jaxpack: the volume after %s is absent\n", volumes.back().c_str());
      // An absent volume is a warning, and the listing shows what was read so far.
      if (code == kExitOk) code = kExitMinor;
      break;
    }
    auto opened = std::make_unique<ArchiveScanner>();
    if (!opened->open(next, error)) {
      std::fprintf(stderr, "jaxpack: %s\n", error.c_str());
      code = kExitCrc;
      break;
    }
    // Every later volume is read with the first volume's password.
    opened->set_password(first.password());
    next_scanner = std::move(opened);
    scanner = next_scanner.get();
    volumes.push_back(next);
  }
  if (volumes.size() > 1) {
    std::printf("Volumes: %zu, %s to %s\n", volumes.size(), volumes.front().c_str(), volumes.back().c_str());
  }
  print_entries(entries);
  if (!comment.empty()) print_comment(comment, comment_utf16);
  // The missing end block is reported only when nothing worse has been found.
  if (!ended && code == kExitOk) {
    std::fputs("jaxpack: the archive has no end block\n", stderr);
    code = kExitMinor;
  }
  return code;
}

}  // namespace jaxpack
