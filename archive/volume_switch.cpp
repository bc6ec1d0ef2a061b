#include "archive/volume_switch.h"

#include "archive/archive_data_path.h"
#include "runtime/user_face.h"
#include "archive/archive_reader.h"
#include "archive/block_format.h"
#include "archive/supplied_volumes.h"
#include "archive/cancel_check.h"
#include "archive/volume_name.h"
#include "runtime/bounded_copy.h"
#include "runtime/error_reports.h"
#include "runtime/message_ids.h"
#include "runtime/name_parts.h"

namespace {
// Older parts carry no packed-data CRC worth checking.
constexpr uint8_t kFirstVersionWithPartCrc = 20;
constexpr uint32_t kNoPartCrc = 0xFFFFFFFF;

// Only a regular file opens as a volume (the file layer refuses a FIFO, a
// device or a folder without waiting on it), so that anything else at the
// name is met as a missing volume. A cancel signal that came meanwhile ends
// the run as cancelled rather than as a missing volume.
bool open_next(ArchiveReader& reader, char* name, const char* previous) {
  for (bool first = true;; first = false) {
    if (reader.open(name)) return true;
    check_cancel();
    if (first) {
      // Sets renamed by hand or made by older tools may use the old scheme
      // even where the main block announces the new one.
      char alternative[kNameBufferSize];
      copy_bounded(alternative, previous, sizeof(alternative));
      next_volume_name(alternative, true);
      if (reader.open(alternative)) {
        copy_bounded(name, alternative, kNameBufferSize);
        return true;
      }
    }
    if (!user_face().ask_next_volume(name, kNameBufferSize)) return false;
    name[kNameBufferSize - 1] = 0;
  }
}
}  // namespace

bool switch_volume(ArchiveReader& reader, ArchiveDataPath* io, char command) {
  const uint8_t type = reader.block_type;
  const bool data_block = type == kBlockFile || type == kBlockService;
  const DataBlock& part =
      type == kBlockService ? static_cast<const DataBlock&>(reader.service_block) : reader.file_block;
  const bool part_continues = data_block && part.has(kFileContinuesInNext);

  if (io != nullptr && part_continues && part.unpack_version >= kFirstVersionWithPartCrc &&
      part.data_crc != kNoPartCrc && part.data_crc != ~io->packed_crc) {
    report_error(kMsgPackedCrcFailed, part.name);
  }

  char previous[kNameBufferSize];
  char16_t previous_wide[kNameBufferSize];
  copy_bounded(previous, reader.name, sizeof(previous));
  copy_bounded(previous_wide, reader.wide_name, kNameBufferSize);
  const int64_t position = reader.tell();
  reader.close();

  char name[kNameBufferSize];
  copy_bounded(name, previous, sizeof(name));
  next_volume_name(name, (reader.main_block.head.flags & kMainNewNumbering) == 0);
  char expected[kNameBufferSize];
  copy_bounded(expected, name, sizeof(expected));
  recall_supplied_volume(name);
  if (!open_next(reader, name, previous)) {
    report_error(kMsgVolumeAbsent);
    if (reader.open(previous, previous_wide[0] != 0 ? previous_wide : nullptr)) {
      reader.seek_or_report(SeekOrigin::begin, position);
    }
    return false;
  }

  remember_supplied_volume(expected, name);
  reader.check_archive();
  if (command != 'S') user_face().show_message(kMsgExtractingFrom, name_part(name));

  const size_t found = part_continues ? reader.search_block(type) : reader.read_header();
  // A volume that yields no block leaves nothing current: the block kept
  // from the previous volume must not pass for one of this volume.
  if (found == 0 && reader.block_type != kBlockEnd) reader.block_type = 0;
  const bool at_data = found != 0 && (reader.block_type == kBlockFile || reader.block_type == kBlockService);
  const DataBlock& next = reader.block_type == kBlockService
                              ? static_cast<const DataBlock&>(reader.service_block)
                              : reader.file_block;
  if (at_data) {
    if (reader.block_type == kBlockFile && reader.file_block.host_system > kHostLastDosAttributes) {
      reader.file_block.attributes = reader.file_block.is_folder() ? kAttributeFolder : kAttributeArchive;
    }
    reader.seek_or_report(SeekOrigin::begin, reader.next_block_pos - static_cast<int64_t>(next.packed_size));
  }

  if (io != nullptr) {
    if (type == kBlockEnd || !at_data) {
      // Nothing to continue with: a set whose next volume lacks the part
      // ends the data here, and the file's CRC has the last word.
      io->continues_in_next_volume = false;
      if (type != kBlockEnd) io->packed_left = 0;
    } else {
      io->continues_in_next_volume = next.has(kFileContinuesInNext);
      io->packed_left = static_cast<int64_t>(next.packed_size);
    }
    io->archive_length = reader.file_size();
    io->packed_read = 0;
    io->packed_crc = 0xFFFFFFFF;
  }
  return true;
}
