#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/jaxpack/block_writer.h"
#include "tools/jaxpack/pending_file.h"

namespace jaxpack {

class BlockEncryption;

struct VolumeSettings {
  // No volume file grows beyond this many bytes (the installer's module in
  // the first one included).
  uint64_t volume_size = 0;
  // The old scheme counts in the extension (x.jax, x.j00, ...); the new one
  // before it (x.part1.jax, x.part2.jax, ...).
  bool old_naming = false;
  // The first volume's file name; the others follow it as the module
  // derives them (next_volume_name), so that it finds every one.
  std::string first_name;
  // Written in front of the first volume's archive: an installer's module
  // and message catalogue, making the installer the first volume.
  std::vector<uint8_t> prefix;
  // Test damage: the first part that continues in the next volume gets a
  // wrong packed-data CRC.
  bool damage_part_crc = false;
};

// The file name the first volume of a set gets for the name a user gave: in
// the new scheme ".part1" goes before the extension (an installer without
// extension is given ".sfx", an archive ".jax", so that the later volumes
// are ".jax" files); the old scheme keeps the name. A name that already
// ends in ".part<digits>" before its extension is kept.
std::string first_volume_name(const std::string& name, bool old_naming, bool installer);

// Writes an archive as a set of volumes: every volume a file with the
// signature, a main block marked as a volume, its blocks and an end block
// that tells whether another volume follows. A block's header never
// straddles two volumes; its data may, split into parts, each under a copy
// of the header (flags 0x0001 / 0x0002) whose data CRC covers that part's
// bytes as stored, except the last part's, which keeps the file's CRC.
class VolumeWriter {
 public:
  VolumeWriter(VolumeSettings settings, BlockEncryption* encryption)
      : settings_(std::move(settings)), encryption_(encryption) {}

  // Opens the first volume; main carries the archive's own flags.
  bool start(const MainBlockFields& main);
  // A block whose data may be split; data is exactly what goes to disk
  // (already encrypted when the block is). damage_header_crc spoils the
  // first part's header CRC.
  bool put_data_block(const DataBlockFields& fields, const std::vector<uint8_t>& data,
                      bool damage_header_crc = false);
  // A header (plain; sealed here when headers are encrypted) and data that
  // stay together in one volume.
  bool put_block(const std::vector<uint8_t>& header, const std::vector<uint8_t>& data = {});
  // The last volume's end block, every file closed, and the volumes put in
  // place under their names: until then they are temporary files, and the
  // volumes of an older set keep their names.
  bool finish();
  // Deletes every volume written so far (after a failure).
  void remove_all();

  const std::vector<std::string>& names() const { return names_; }
  const std::string& error() const { return error_; }

 private:
  bool fail(std::string message);
  bool open_volume();
  bool close_volume(bool another_follows);
  bool write(const std::vector<uint8_t>& bytes);
  bool seal(const std::vector<uint8_t>& header, std::vector<uint8_t>& out);
  // Room left for a block in the current volume, its end block reserved.
  int64_t room() const;
  // Moves on to a new volume when the current one already holds a block.
  bool need_new_volume(uint64_t block_size, const char* what);

  VolumeSettings settings_;
  BlockEncryption* encryption_;
  MainBlockFields main_;
  std::vector<std::unique_ptr<PendingFile>> files_;  // the last one is being written
  std::vector<std::string> names_;
  uint64_t used_ = 0;          // bytes in the current volume
  uint64_t volume_start_ = 0;  // bytes before its first block
  uint64_t end_reserve_ = 0;
  bool part_crc_damaged_ = false;
  std::string error_;
};

}  // namespace jaxpack
