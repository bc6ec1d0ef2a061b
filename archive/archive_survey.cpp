#include "archive/archive_survey.h"

#include <cstring>

#include "archive/archive_reader.h"
#include "archive/block_format.h"
#include "archive/cancel_check.h"
#include "archive/volume_switch.h"
#include "platform/files.h"
#include "platform/text.h"
#include "runtime/bounded_copy.h"
#include "runtime/error_reports.h"
#include "runtime/exit_status.h"
#include "runtime/file_operations.h"
#include "runtime/message_ids.h"
#include "runtime/name_parts.h"
#include "runtime/safe_path.h"

namespace {
constexpr int kHeadersPerCancelCheck = 128;
// The volume switch's command letter for this walk: it moves on without
// telling the user, as nothing is extracted yet.
constexpr char kSurveyCommand = 'S';

SurveyVerdict damaged() {
  set_code(kExitCrc);
  return SurveyVerdict::damaged;
}

// A file block that the extraction will create as a file of its own size.
bool adds_a_file(const FileBlock& block) {
  if (block.is_folder() || block.has(kFileContinuedFromPrevious) || block.has(kFileOldVersion)) return false;
  if (block.host_system <= kHostLastDosAttributes && (block.attributes & 0x08)) return false;  // volume label
  return block.unpacked_size != kUnknownUnpackedSize;
}

// The name the file gets, as the extraction makes it (without the wide
// form, which only Windows would use to look it up).
void add_name(const FileBlock& block, TextList& names) {
  char ansi[3 * kNameBufferSize + 1];
  if (block.has_wide_name()) {
    if (!platform::wide_to_ansi(block.wide_name, ansi, sizeof(ansi))) return;
  } else {
    platform::oem_to_ansi(block.name, ansi, sizeof(ansi));
  }
  if (block.name_too_long || std::strlen(ansi) >= kNameBufferSize) return;
  char safe[kNameBufferSize];
  if (make_safe_relative_path(ansi, nullptr, safe, nullptr, sizeof(safe))) names.add_text(safe);
}
}  // namespace

SurveyVerdict survey_archive(const char* archive_name, char* password, ArchiveSurvey* survey) {
  ArchiveReader reader(password);
  if (!reader.open(archive_name) || !reader.is_archive(true) || !reader.is_open())
    return SurveyVerdict::sound;
  // is_archive accepted a damaged main block (and said so); the look at the
  // blocks after it has left the reader with their CRCs, so the main block's
  // is taken again.
  const int64_t after_main = reader.tell();
  reader.seek(SeekOrigin::begin, reader.current_block_pos);
  if (reader.read_header() == 0 || reader.block_type != kBlockMain ||
      reader.computed_header_crc != reader.main_block.head.crc)
    return damaged();
  reader.seek(SeekOrigin::begin, after_main);

  bool continues = false;  // the last file's data goes on in the next volume
  for (int count = 1;; count++) {
    if (count % kHeadersPerCancelCheck == 0) check_cancel();
    const size_t size = reader.read_header();
    if (!reader.is_open() || reader.broken_header) return damaged();
    if (size == 0) {
      // The end of this volume's data: "Unexpected end of archive" when the
      // last block claimed data beyond it.
      if (reader.next_block_pos > reader.file_size()) return damaged();
      if (!continues) return SurveyVerdict::sound;
      // A volume without an end block; the file goes on in the next one,
      // which the switch leaves at its continuation.
      if (!switch_volume(reader, nullptr, kSurveyCommand)) return SurveyVerdict::volume_absent;
      if (reader.broken_header) return damaged();
      if (reader.block_type == 0) return SurveyVerdict::sound;
    }
    if (reader.block_type == kBlockFile) {
      const FileBlock& block = reader.file_block;
      continues = block.has(kFileContinuesInNext);
      if (adds_a_file(block)) {
        survey->unpacked_total += block.unpacked_size;
        survey->file_count++;
        add_name(block, survey->names);
      }
    } else if (reader.block_type == kBlockEnd) {
      if (!reader.headers_encrypted && reader.computed_header_crc != reader.end_block.head.crc) {
        report_error(kMsgHeaderCorrupt, "???");
        return damaged();
      }
      if (!(reader.end_block.head.flags & kEndNextVolume)) return SurveyVerdict::sound;
      if (!switch_volume(reader, nullptr, kSurveyCommand)) return SurveyVerdict::volume_absent;
      if (reader.broken_header) return damaged();
      // The block the switch found is read again, as the extraction does.
      continues = false;
      reader.seek(SeekOrigin::begin, reader.current_block_pos);
      continue;
    }
    reader.seek_to_next_block();
  }
}

uint64_t bytes_replaced(ArchiveSurvey& survey, const char* folder) {
  uint64_t total = 0;
  char path[kNameBufferSize];
  const size_t folder_length = std::strlen(folder);
  if (folder_length + 2 >= sizeof(path)) return 0;
  std::memcpy(path, folder, folder_length);
  size_t start = folder_length;
  if (start > 0 && !is_separator(path[start - 1])) path[start++] = platform::kPathSeparator;
  survey.names.rewind();
  const char* name = nullptr;
  while (survey.names.next_text(&name, nullptr)) {
    // A name with wildcards would be a search, not a lookup.
    if (std::strpbrk(name, "*?") != nullptr || start + std::strlen(name) >= sizeof(path)) continue;
    copy_bounded(path + start, name, sizeof(path) - start);
    platform::SearchHandle search;
    platform::FindData found;
    if (platform::find_first(path, nullptr, &search, &found) != platform::FindResult::found) continue;
    platform::find_close(search);
    if (!is_folder_attributes(found.attributes) && !is_link_attributes(found.attributes)) total += found.size;
  }
  return total;
}
