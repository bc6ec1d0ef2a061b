/*
 * Writes an archive as a sequence of size-limited volume files, with names_ and files_ growing
 * together and the last entry being the volume in progress. start() measures the sealed end block
 * a continuing volume needs and reserves that much, then opens the first volume. put_block() and
 * put_data_block() ask need_new_volume() for room, and it closes and opens volumes as needed.
 * finish() writes the last end block and commits every file. used_, volume_start_ and end_reserve_
 * are shared by all of these, and error_ keeps only the first failure message.
 */
#include "tools/jaxpack/volume_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "archive/block_format.h"
#include "archive/header_crc.h"
#include "archive/volume_name.h"
#include "crypt/crc32.h"
#include "tools/jaxpack/archive_writer.h"

namespace jaxpack {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "x.part12" (the name without its extension) ends in a volume number.
bool ends_in_part_number(const std::string& stem) {
  // Walks back over trailing digits and then needs ".part" right before them, so "x.part12"
  // matches (end stops at 6 and "part12" starts at index 1), while "x.part" (no digits) and "12"
  // (end 0) do not.
  size_t end = stem.size();
  while (end > 0 && is_digit(stem[end - 1])) end--;
  return end < stem.size() && end >= 5 && stem.compare(end - 5, 5, ".part") == 0;
}

}  // namespace

std::string first_volume_name(const std::string& name, bool old_naming, bool installer) {
  // The old scheme numbers volumes in the extension, so the given name is used unchanged.
  if (old_naming) return name;
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  // A dot only starts an extension when it comes after the last separator, so "dir.v/arc" counts
  // as having none.
  const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = has_extension ? name.substr(0, dot) : name;
  // Example: "backup" as an installer gives stem "backup" and ".sfx", so "backup.part1.sfx";
  // "x.part3.jax" keeps stem "x.part3" and is returned unchanged.
  const std::string extension = has_extension ? name.substr(dot) : (installer ? ".sfx" : ".jax");
  if (ends_in_part_number(stem)) return stem + extension;
  return stem + ".part1" + extension;
}

// Keeps the earliest message and returns false, so it can end an && / || chain and later failures
// do not hide the cause.
bool VolumeWriter::fail(std::string message) {
  if (error_.empty()) error_ = std::move(message);
  return false;
}

bool VolumeWriter::seal(const std::vector<uint8_t>& header, std::vector<uint8_t>& out) {
  // Without header encryption the header goes out unchanged.
  if (encryption_ == nullptr || !encryption_->encrypts_headers()) {
    out = header;
    return true;
  }
  return encryption_->seal_header(header, out) || fail("cannot encrypt a header");
}

bool VolumeWriter::write(const std::vector<uint8_t>& bytes) {
  if (files_.empty() || !files_.back()->sink().write(bytes.data(), bytes.size())) {
    return fail("cannot write " + system_error_text(names_.back(), errno));
  }
  // used_ counts only bytes the sink accepted, and it drives room().
  used_ += bytes.size();
  return true;
}

int64_t VolumeWriter::room() const {
  // Signed so it can go negative. With volume_size 1000, used_ 900 and a 150-byte reserve, room is
  // -50.
  return static_cast<int64_t>(settings_.volume_size) - static_cast<int64_t>(used_) -
         static_cast<int64_t>(end_reserve_);
}

bool VolumeWriter::start(const MainBlockFields& main) {
  main_ = main;
  // The end block of a volume that another follows: sealed, its size
  // depends only on its length, so one trial gives the room to keep free.
  EndBlockFields end;
  end.flags = kEndNextVolume;
  end.volume_number = 0;
  std::vector<uint8_t> sealed;
  if (!seal(write_end_block(end), sealed)) return false;
  end_reserve_ = sealed.size();
  return open_volume();
}

bool VolumeWriter::open_volume() {
  std::string name;
  if (names_.empty()) {
    name = settings_.first_name;
  } else {
    char buffer[kNameBufferSize];
    // Refuses names that would leave fewer than 8 bytes of the buffer spare before
    // next_volume_name rewrites it in place.
    if (names_.back().size() >= sizeof(buffer) - 8) return fail("volume name too long: " + names_.back());
    std::strcpy(buffer, names_.back().c_str());
    next_volume_name(buffer, settings_.old_naming);
    name = buffer;
  }
  names_.push_back(name);
  files_.push_back(std::make_unique<PendingFile>(name));
  std::string error;
  if (!files_.back()->create(error)) return fail(error);
  // The reset comes before the prefix, signature and main block are written, so they count against
  // this volume's size.
  used_ = 0;

  MainBlockFields main = main_;
  main.flags |= kMainVolume;
  if (!settings_.old_naming) main.flags |= kMainNewNumbering;
  // Only the first volume gets the first-volume flag and the installer prefix.
  if (names_.size() == 1) main.flags |= kMainFirstVolume;
  if (names_.size() == 1 && !write(settings_.prefix)) return false;
  if (!write(std::vector<uint8_t>(kArchiveSignature, kArchiveSignature + kSignatureSize)) ||
      !write(write_main_block(main))) {
    return false;
  }
  // Marks where blocks begin; need_new_volume() compares used_ with it to tell that a volume holds
  // no block yet.
  volume_start_ = used_;
  // Headers plus the end reserve must leave at least one byte, or no block could ever fit.
  if (room() <= 0) return fail("volume size too small for " + name);
  return true;
}

bool VolumeWriter::close_volume(bool another_follows) {
  EndBlockFields end;
  if (another_follows) end.flags = kEndNextVolume;
  // Volumes are numbered from 0, the first one included.
  end.volume_number = static_cast<uint16_t>(names_.size() - 1);
  std::vector<uint8_t> sealed;
  if (!seal(write_end_block(end), sealed) || !write(sealed)) return false;
  std::string error;
  return files_.back()->close(error) || fail(error);
}

bool VolumeWriter::need_new_volume(uint64_t block_size, const char* what) {
  // Returns true when the block fits. Otherwise it closes this volume and retries in a fresh one.
  // Because the fresh one has used_ == volume_start_, a block that still does not fit fails here
  // and does not recurse again.
  if (static_cast<int64_t>(block_size) <= room()) return true;
  if (used_ == volume_start_) return fail(std::string("volume size too small for ") + what);
  return close_volume(true) && open_volume() && need_new_volume(block_size, what);
}

bool VolumeWriter::put_block(const std::vector<uint8_t>& header, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> sealed;
  if (!seal(header, sealed)) return false;
  // Header and data are measured together, so neither is ever split across volumes.
  return need_new_volume(sealed.size() + data.size(), "a block") && write(sealed) && write(data);
}

bool VolumeWriter::put_data_block(const DataBlockFields& fields, const std::vector<uint8_t>& data,
                                  bool damage_header_crc) {
  uint64_t offset = 0;
  bool first = true;
  for (;;) {
    const uint64_t remaining = data.size() - offset;
    DataBlockFields part = fields;
    part.packed_size = remaining;
    // The header's length does not depend on the sizes it holds, only on
    // whether they need the high fields, which the whole size decides.
    std::vector<uint8_t> trial;
    if (!seal(write_data_block(part), trial)) return false;
    // A header with at least one byte of data (or with all of it) must fit.
    const uint64_t least = trial.size() + (remaining > 0 ? 1 : 0);
    if (!need_new_volume(least, "a header")) return false;
    const uint64_t space = static_cast<uint64_t>(room()) - trial.size();
    const uint64_t size = remaining < space ? remaining : space;
    const bool last = size == remaining;

    part.packed_size = size;
    if (!first) part.flags |= kFileContinuedFromPrevious;
    if (!last) {
      part.flags |= kFileContinuesInNext;
      uint32_t crc = 0xFFFFFFFF;
      for (uint64_t done = 0; done < size;) {
        // Feeds the CRC at most 1 GiB per call so each step fits the uint32_t length.
        const uint64_t step = size - done < (uint64_t{1} << 30) ? size - done : uint64_t{1} << 30;
        crc = crc32_update(crc, data.data() + offset + done, static_cast<uint32_t>(step));
        done += step;
      }
      crc = ~crc;
      // Only one part in the whole set gets the spoiled CRC; the last part keeps the CRC from
      // fields.
      if (settings_.damage_part_crc && !part_crc_damaged_) {
        crc ^= 1;
        part_crc_damaged_ = true;
      }
      part.data_crc = crc;
    }
    std::vector<uint8_t> header = write_data_block(part);
    // Flips the low bit of the plain header's first byte before sealing, and only on the first
    // part.
    if (first && damage_header_crc) {
      header[0] ^= 0x01;
    }
    std::vector<uint8_t> sealed;
    if (!seal(header, sealed) || !write(sealed)) return false;
    // The data goes straight to the sink and not through write(), so used_ is advanced by hand
    // below.
    if (size > 0 && (!files_.back()->sink().write(data.data() + offset, static_cast<size_t>(size)))) {
      return fail("cannot write " + system_error_text(names_.back(), errno));
    }
    used_ += size;
    offset += size;
    first = false;
    if (last) return true;
    // A part that is not the last has filled this volume's room, so the writer moves to the next
    // volume before continuing.
    if (!close_volume(true) || !open_volume()) return false;
  }
}

bool VolumeWriter::finish() {
  // Files are committed only after the last end block is written; a failing commit stops the loop
  // and leaves the later files uncommitted.
  if (!close_volume(false)) return false;
  std::string error;
  for (const std::unique_ptr<PendingFile>& file : files_) {
    if (!file->commit(error)) return fail(error);
  }
  return true;
}

void VolumeWriter::remove_all() {
  for (const std::unique_ptr<PendingFile>& file : files_) file->discard();
}

}  // namespace jaxpack
