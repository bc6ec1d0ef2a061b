#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/jaxpack/archive_writer.h"
#include "tools/jaxpack/filter_selection.h"
#include "tools/jaxpack/lz_encoder.h"
#include "tools/jaxpack/ppm_block_writer.h"

namespace jaxpack {

enum class PpmUse {
  never,      // LZ blocks only
  automatic,  // per part of a file, whichever packs a sample of it smaller
              // (and literals alone where neither shrinks it)
  always,     // PPM blocks only
};

struct MixedPackerOptions {
  int level = 5;  // the LZ level, and the method byte
  PpmUse ppm = PpmUse::automatic;
  PpmSettings ppm_settings;
  // As for LzPacker; a file that gets filters is packed with LZ alone.
  FilterChoice filters;
  // Files are judged in parts of this size; consecutive parts of one kind
  // make one block.
  size_t part_bytes = size_t{1} << 20;
  // PPM unpacks about ten times slower than LZ: a part goes to PPM only when
  // a sample of it packs smaller by at least this many bytes per 1,000 bytes
  // of the sample (and by 3 % of LZ's size). Prose saves that much; code and
  // scripts, which LZ already packs well, save less, and there the smaller
  // installer does not buy back the time PPM adds to every installation.
  unsigned ppm_gain_per_mille = 60;
  // For tests: the kind of each part, true PPM (cycled); empty: judged.
  std::vector<bool> forced_kinds;
};

// A packer that writes LZ and PPM blocks into one stream, switching where
// a sample says the other kind packs smaller.
class MixedPacker : public DataPacker {
 public:
  explicit MixedPacker(const MixedPackerOptions& options);
  uint8_t method() const override { return lz_method_byte(options_.level); }
  std::vector<uint8_t> pack(const uint8_t* data, size_t size, bool continue_solid) override;
  void begin_file(bool continue_solid) override;
  void pack_part(const uint8_t* data, size_t size, bool last, std::vector<uint8_t>& out) override;
  // The kind of each part of the file packed last, true for PPM.
  const std::vector<bool>& last_kinds() const { return kinds_; }
  // Of the same parts, those coded as literals alone (LZ blocks without a
  // search): their sample did not shrink.
  const std::vector<bool>& last_literal_parts() const { return literal_parts_; }

 private:
  enum class PartKind { lz, ppm, literals };
  PartKind part_kind(size_t index, const uint8_t* data, size_t size);
  // sample: what judges the part; part: its bytes, which may copy from the
  // window when the sample alone does not shrink.
  PartKind judge(const uint8_t* sample, size_t sample_size, const uint8_t* part, size_t part_size);
  void remember(const uint8_t* data, size_t size);

  MixedPackerOptions options_;
  LzEncoder lz_;
  PpmBlockWriter ppm_;
  // Judges samples from a fresh state each time.
  LzEncoder sample_lz_;
  PpmBlockWriter sample_ppm_;
  std::vector<bool> kinds_;
  std::vector<bool> literal_parts_;
  bool judged_ = false;  // this solid run has a part of the kind previous_kind_ says
  PartKind previous_kind_ = PartKind::lz;
  // The last bytes packed in this solid run (up to a sample's worth) and
  // how many have passed since the last judgement: small files are judged
  // together, on what came just before them.
  std::vector<uint8_t> recent_;
  size_t since_judged_ = 0;
};

}  // namespace jaxpack
