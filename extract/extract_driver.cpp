#include "extract/extract_driver.h"

#include <cstring>

#include "archive/block_format.h"
#include "crypt/secure_wipe.h"
#include "extract/extract_hooks.h"
#include "extract/file_selection.h"
#include "extract/link_target.h"
#include "extract/ntfs_extras.h"
#include "runtime/user_face.h"
#include "extract/sfx_options.h"
#include "archive/volume_switch.h"
#include "platform/text.h"
#include "runtime/bounded_copy.h"
#include "runtime/disk_file.h"
#include "runtime/error_reports.h"
#include "runtime/exit_status.h"
#include "runtime/file_operations.h"
#include "runtime/folder_creation.h"
#include "runtime/local_time.h"
#include "runtime/message_ids.h"
#include "runtime/name_validity.h"
#include "runtime/safe_path.h"

namespace {
// Messages without a built-in text; a catalogue may give them one.
constexpr int kMsgInvalidName = 1110;
constexpr int kMsgOutputIsDevice = 1030;

LocalTime to_local_time(const ArchiveTime& time) {
  LocalTime t;
  t.from_dos_time(time.dos_time);
  if (time.add_second) t.second++;
  t.remainder = time.fraction;
  return t;
}

bool report_progress(const char* name, bool skipping) {
  return user_face().report_file_progress(name, skipping);
}

bool is_stop_block(const ArchiveReader& reader) {
  return reader.block_type == kBlockOldAuthenticity || reader.block_type == kBlockOldAuthenticity2 ||
         (reader.block_type == kBlockService && reader.service_block.is_named(kServiceAuthenticity));
}
}  // namespace

ExtractDriver::ExtractDriver() : decoder_(&io_) { decoder_.set_up(); }

ExtractDriver::~ExtractDriver() { secure_wipe(password_, sizeof(password_)); }

void ExtractDriver::extract_all(SfxOptions& options) {
  password_refused = false;
  io_.command = options.command;
  options.archive_names.rewind();
  const char* name = nullptr;
  while (options.archive_names.next_text(&name, nullptr)) {
    char archive_name[kNameBufferSize];
    copy_bounded(archive_name, name, sizeof(archive_name));
    extract_archive(options, archive_name);
  }
  if (extracted_count == 0) {
    // Also after a refused password: that line names one file, this one
    // tells the outcome of the run.
    report_error(kMsgNothingExtracted);
    set_code(kExitWarning);
  }
}

void ExtractDriver::extract_archive(SfxOptions& options, const char* archive_name) {
  ArchiveReader reader(options.password);
  if (!reader.open_or_report(archive_name)) {
    set_code(kExitOpen);
    return;
  }
  if (!reader.is_archive(true)) {
    if (has_extension(archive_name, "jax")) set_code(kExitWarning);
    return;
  }
  if (!reader.is_open()) return;
  begin_archive(options, reader);
  while (extract_block(options, reader, static_cast<int64_t>(reader.read_header()))) {
  }
  reader.close();
}

void ExtractDriver::begin_archive(SfxOptions& options, ArchiveReader& reader) {
  io_.archive_length = reader.file_size();
  if (options.password[0]) copy_bounded(password_, options.password, sizeof(password_));
  io_.continues_in_next_volume = false;
  last_extracted_ = false;
  stop_at_next_file_ = false;
}

bool ExtractDriver::next_volume(ArchiveReader& reader) {
  // Between blocks no packed data is under way, so no data path goes along;
  // only the progress bar needs to know the new volume's length.
  if (!switch_volume(reader, nullptr, io_.command)) return false;
  io_.archive_length = reader.file_size();
  return true;
}

bool ExtractDriver::extract_block(SfxOptions& options, ArchiveReader& reader, int64_t header_size) {
  if (header_size <= 0) {
    if (!io_.continues_in_next_volume) return false;
    // The file goes on in the next volume, whose first file block is now
    // the current block.
    if (!next_volume(reader)) {
      set_code(kExitWarning);
      return false;
    }
    if (reader.block_type == 0) return false;  // the new volume holds no block
    stop_at_next_file_ = false;
  }
  if (is_stop_block(reader)) stop_at_next_file_ = true;

  switch (reader.block_type) {
    case kBlockFile:
      return extract_file(options, reader);
    case kBlockService:
      if (last_extracted_) {
        apply_ntfs_block(options, reader, output_name_, output_wide_);
      }
      break;
    case kBlockEnd:
      if (!(reader.end_block.head.flags & kEndNextVolume)) return false;
      if (!next_volume(reader)) {
        set_code(kExitWarning);
        return false;
      }
      stop_at_next_file_ = false;
      reader.seek(SeekOrigin::begin, reader.current_block_pos);
      return true;
    default:
      break;
  }
  reader.seek_to_next_block();
  return true;
}

bool ExtractDriver::decide_name(const FileBlock& block) {
  // Room for any name of the buffers in the ANSI code page (three UTF-8
  // bytes per character on POSIX), so that a name that does not fit shows.
  char ansi[3 * kNameBufferSize + 1];
  const char16_t* wide = block.has_wide_name() ? block.wide_name : nullptr;
  if (wide == nullptr)
    platform::oem_to_ansi(block.name, ansi, sizeof(ansi));
  else if (!platform::wide_to_ansi(wide, ansi, sizeof(ansi)))
    ansi[0] = 0;
  copy_bounded(name_, ansi, sizeof(name_));
  output_name_[0] = 0;
  output_wide_[0] = 0;
  if (block.name_too_long || std::strlen(ansi) >= sizeof(name_)) return false;
  if (!make_safe_relative_path(name_, wide, output_name_, output_wide_, kNameBufferSize) ||
      (wide != nullptr && !platform::wide_to_ansi(output_wide_, output_name_, sizeof(output_name_)))) {
    output_name_[0] = 0;
    output_wide_[0] = 0;
    return false;
  }
  copy_bounded(name_, output_name_, sizeof(name_));
  return true;
}

bool ExtractDriver::extract_file(SfxOptions& options, ArchiveReader& reader) {
  FileBlock& block = reader.file_block;
  last_extracted_ = false;
  if (stop_at_next_file_) return false;

  const bool name_refused = !decide_name(block);
  // Later messages about this file (a volume's packed data CRC) name it so too.
  copy_bounded(block.name, name_, sizeof(block.name));

  // A volume label names no file.
  if (block.host_system <= kHostLastDosAttributes && (block.attributes & 0x08)) return true;

  const bool matched = selected_mask(options, name_) != 0 && !block.has(kFileOldVersion);
  // Where the system has Unix entries, those of a Unix archive keep their
  // mode, and links are made as links; elsewhere they are plain files
  // (a link's holding its target) and folders.
  const uint32_t unix_mode =
      platform::kHasUnixEntries && block.host_system == kHostUnix ? block.attributes : 0;
  const bool link = is_unix_link(block.host_system, unix_mode) && !block.is_folder();
  if (block.host_system > kHostLastDosAttributes)
    block.attributes = block.is_folder() ? kAttributeFolder : kAttributeArchive;
  io_.continues_in_next_volume = block.has(kFileContinuesInNext);
  io_.volume_switch_failed = false;
  reader.seek(SeekOrigin::begin, static_cast<int64_t>(reader.next_block_pos - block.packed_size));

  const bool solid = reader.solid;
  bool solid_skip = !matched && solid;
  bool extracting = false;
  if (matched || solid_skip) {
    if (block.has(kFileEncrypted) && !password_[0]) {
      if (!user_face().ask_password(name_, password_, sizeof(password_)) || !password_[0]) {
        secure_wipe(password_, sizeof(password_));
        show_error_line(kMsgWrongPassword, name_);
        // The installation did not get this file; exit code 0 would tell a
        // caller it did.
        set_code(kExitWarning);
        password_refused = true;
        return false;
      }
    }

    // The progress line tells what became of the file once that is known;
    // where an error line already tells it, there is none.
    bool reported = false;
    extracting = !solid_skip && !block.has(kFileContinuedFromPrevious);
    if (block.unpack_version != 29 && block.unpack_version != 36 && block.method != kMethodStored) {
      report_error(kMsgUnknownMethod, name_);
      set_code(kExitWarning);
      extracting = false;
      reported = true;
    }
    if (extracting && name_refused) {
      report_error(block.is_folder() ? kMsgCannotCreateFolder : kMsgCannotCreate, name_);
      set_code(kExitCreate);
      extracting = false;
      reported = true;
      if (solid) solid_skip = true;
    }

    // A test reads and checks everything and creates nothing.
    const bool testing = options.command == 'T';
    if (block.is_folder()) {
      if (!extracting) return reported || report_progress(name_, true);
      if (testing) {
        extracted_count++;
        return report_progress(name_, false);
      }
      return extract_folder(block, unix_mode);
    }

    DiskFile output;
    ByteBuffer link_target;
    if (extracting && !testing) {
      bool skipped = false;
      const int64_t size = static_cast<int64_t>(block.unpacked_size);
      // A link is made once its target is known; until then its name is
      // only freed (asking before replacing), with nothing created.
      bool created =
          link ? free_name(output_name_, output_wide_, block.dos_mtime, size, &skipped)
               : prepare_output(&output, output_name_, output_wide_, block.dos_mtime, size, &skipped);
      if (!created && !skipped) {
        reported = true;
        report_create_error(name_);
        set_code(kExitCreate);
        if (!is_valid_name(output_name_)) {
          report_error(kMsgInvalidName, name_);
          replace_invalid_chars(output_name_, true);
          create_path(output_name_, output_wide_, true);
          created = prepare_output(&output, output_name_, output_wide_, block.dos_mtime, size, &skipped);
          if (!created && !skipped) report_create_error(name_);
        }
      }
      if (!created) {
        extracting = false;
        // Later files of a solid archive need this one's data decoded.
        if (solid) solid_skip = true;
      }
      // The name the user gave instead, or the repaired one, is what exists.
      if (created) copy_bounded(name_, output_name_, sizeof(name_));
    }

    if (!reported && !report_progress(name_, !extracting)) return false;

    if (extracting || solid_skip) {
      if (extracting) {
        if (!testing && output.is_device()) {
          report_error(kMsgOutputIsDevice, name_);
          fatal_write_error(name_);
        }
        extracted_count++;
      }
      const bool writing = extracting && !testing;
      extract_data(reader, block, writing && !link ? &output : nullptr, solid_skip,
                   writing && link ? &link_target : nullptr);
      if (io_.volume_switch_failed) {
        // The rest of the data is in a volume nobody could supply: the
        // output is cut short, not damaged, so no CRC verdict; left open,
        // it is deleted with its object.
        set_code(kExitWarning);
        return false;
      }
      if (reader.is_open()) reader.seek_to_next_block();
      if (extracting) {
        const uint32_t crc = ~io_.unpacked_crc;
        // Data that ends before the size its header gives (the output was
        // made that long beforehand) is as damaged as data of another CRC.
        const bool complete =
            block.unpacked_size == kUnknownUnpackedSize || io_.unpacked_written == block.unpacked_size;
        if (crc != block.data_crc || !complete) {
          report_error(block.has(kFileEncrypted) ? kMsgEncryptedCrcFailed : kMsgCrcFailed, name_);
          set_code(kExitCrc);
          // Left open, the damaged output is deleted with its object; a
          // file it was to replace stays as it was.
        } else if (testing) {
          // Checked, and nothing to keep.
        } else if (link) {
          make_link(link_target, block.unpacked_size);
        } else {
          LocalTime mtime = to_local_time(block.mtime);
          output.set_times(&mtime);
          if (output.commit(block.attributes, unix_mode)) {
            last_extracted_ = true;
          } else {
            report_create_error(name_);
            set_code(kExitCreate);
          }
        }
      }
    }
  }

  if (io_.volume_switch_failed || !reader.is_open()) return false;
  if (extracting) return true;
  if (!solid) {
    reader.seek_to_next_block();
    return true;
  }
  return solid_skip;
}

void ExtractDriver::make_link(ByteBuffer& target, uint64_t size) {
  // The target is the whole data (none of it left out for want of room),
  // one text without a terminator inside.
  const size_t length = static_cast<size_t>(target.length());
  bool safe = length > 0 && length == size && length < kNameBufferSize &&
              std::memchr(target.data(), 0, length) == nullptr;
  if (safe) {
    target.grow(1);
    target.data()[length] = 0;
    create_path(output_name_, output_wide_, true);
    safe = link_stays_inside(output_name_, target.text());
  }
  if (!safe) {
    report_error(kMsgUnsafeLink, name_);
    set_code(kExitWarning);
    return;
  }
  DiskFile link;
  if (!link.create_link(output_name_, output_wide_, target.text())) {
    report_create_error(name_);
    set_code(kExitCreate);
  }
}

bool ExtractDriver::extract_folder(const FileBlock& block, uint32_t unix_mode) {
  extracted_count++;
  bool existed = false;
  int result = create_folder(output_name_, output_wide_, block.attributes);
  if (result != 0) {
    const uint32_t attributes = get_attributes(output_name_, output_wide_);
    existed = attributes != kNoAttributes;
    if (is_link_attributes(attributes)) {
      // A link where the folder belongs leads out of the destination: it is
      // neither entered nor given the folder's times.
      report_error(kMsgCannotCreateFolder, name_);
      set_code(kExitCreate);
      return true;
    }
    if (existed && !is_folder_attributes(attributes)) {
      bool skipped = false;
      prepare_output(nullptr, output_name_, output_wide_, block.dos_mtime, 0, &skipped);
      existed = false;
    }
    create_path(output_name_, output_wide_, true);
    result = create_folder(output_name_, output_wide_, block.attributes);
  }
  if (result == 0 || existed) {
    // A folder keeps its owner's full access while the run lasts, so that
    // the files that belong in it can go there.
    if (unix_mode == 0 || !platform::set_unix_mode(output_name_, output_wide_, unix_mode | 0700)) {
      if (result != 0) set_attributes(output_name_, output_wide_, block.attributes);
    }
    last_extracted_ = true;
  } else {
    report_error(kMsgCannotCreateFolder, name_);
    set_code(kExitCreate);
  }
  if (last_extracted_) {
    LocalTime mtime = to_local_time(block.mtime);
    set_folder_times(output_name_, &mtime);
    return report_progress(name_, false);
  }
  return true;
}

void ExtractDriver::extract_data(ArchiveReader& reader, const FileBlock& block, DiskFile* output,
                                 bool solid_skip, ByteBuffer* memory) {
  const bool encrypted = block.has(kFileEncrypted);
  io_.packed_read = 0;
  io_.unpacked_written = 0;
  io_.unpacked_crc = 0xFFFFFFFF;
  io_.packed_crc = 0xFFFFFFFF;
  io_.set_decryption(encrypted ? block.unpack_version : 0, password_, block.unpack_version >= 36,
                     block.has(kFileSalt) ? block.salt : nullptr);
  io_.packed_left = static_cast<int64_t>(block.packed_size);
  io_.set_input(&reader);
  io_.set_output(output);
  io_.set_memory_output(memory, kNameBufferSize);
  io_.skip_write = output == nullptr && memory == nullptr;
  io_.skip_crc = solid_skip;

  const int64_t packed = static_cast<int64_t>(block.packed_size);
  const int64_t unpacked = static_cast<int64_t>(block.unpacked_size);
  // unpacked < packed * 2048, without the product's overflow.
  if (output && !reader.broken_header && unpacked / 2048 < packed &&
      (unpacked < 100000000 || reader.file_size() > packed))
    output->presize(unpacked);

  if (block.has(kFileContinuedFromPrevious)) return;
  if (block.method == kMethodStored) {
    io_.copy_stored(unpacked);
  } else {
    decoder_.set_dest_size(unpacked);
    decoder_.decode_file(block.unpack_version, block.has(kFileSolid));
  }
}

bool ExtractDriver::free_name(char* name, char16_t* wide, uint32_t dos_time, int64_t size, bool* skipped) {
  *skipped = false;
  bool first = true;
  while (file_exists(name, wide)) {
    if (first) {
      first = false;
      auto free_short = extract_hooks().free_short_name;
      if (free_short && free_short(name, wide)) continue;
    }
    char new_name[kNameBufferSize];
    copy_bounded(new_name, name, sizeof(new_name));
    const char answer =
        static_cast<char>(user_face().ask_replace(new_name, sizeof(new_name), size, dos_time));
    if (answer == 'Y') break;
    if (answer == 'C') fatal_exit(kExitUserBreak);
    if (answer == 'R') {
      // A bare name renames within the old folder; a path replaces it all.
      if (name_part(new_name) == new_name) {
        char* part = name_part(name);
        copy_bounded(part, new_name, kNameBufferSize - static_cast<size_t>(part - name));
      } else {
        copy_bounded(name, new_name, kNameBufferSize);
      }
      wide[0] = 0;
      continue;
    }
    *skipped = true;
    return false;
  }
  return true;
}

bool ExtractDriver::prepare_output(DiskFile* output, char* name, char16_t* wide, uint32_t dos_time,
                                   int64_t size, bool* skipped) {
  if (!free_name(name, wide, dos_time, size, skipped)) return false;
  if (!output) {
    clear_attributes(name, wide);
    create_path(name, wide, true);
    return delete_file(name, wide);
  }
  // The file is written under a temporary name and replaces the old one
  // only once it is complete and sound; a folder cannot be replaced.
  const uint32_t existing = get_attributes(name, wide);
  if (is_folder_attributes(existing) && !is_link_attributes(existing)) return false;
  if (output->create_staged(name, wide)) return true;
  create_path(name, wide, true);
  return output->create_staged(name, wide);
}
