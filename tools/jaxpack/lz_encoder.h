#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tools/jaxpack/filter_records.h"

namespace jaxpack {

// Packed data of unpack versions 29 and 36: LZ blocks over the 4 MB window,
// with four canonical prefix-code tables per block.
struct LzEncoderOptions {
  // 1 fastest .. 5 best. (Level 0, stored, never reaches the encoder.)
  int level = 3;
  // Symbols per block before the tables are rebuilt from fresh frequencies;
  // 0 picks a size that suits the level.
  size_t block_symbols = 0;
};

// The file header's method byte for a level: 0x30 stored, 0x31..0x35 packed.
inline uint8_t lz_method_byte(int level) {
  return static_cast<uint8_t>(0x30 + (level < 0 ? 0 : level > 5 ? 5 : level));
}

class LzEncoderState;

// How a stretch of LZ blocks ends: not yet (none), with the file, or with a
// switch to a block of another kind.
enum class LzPartEnd { none, end_of_file, switch_kind };

// Packs files one at a time. The encoder mirrors the decoder's state exactly
// (window, recent distances, last match, low-offset state, previous table
// lengths), so a file packed with solid_continue = true must be unpacked with
// the solid flag, directly after the file packed before it by this encoder.
class LzEncoder {
 public:
  explicit LzEncoder(LzEncoderOptions options = {});
  ~LzEncoder();
  LzEncoder(const LzEncoder&) = delete;
  LzEncoder& operator=(const LzEncoder&) = delete;

  // Returns the whole packed stream of one file: its first byte is where the
  // decoder starts reading (byte-aligned), and the stream ends with the
  // end-of-file code, so the decoder stops without relying on the size.
  // solid_continue = false starts from a fresh window and fresh tables.
  std::vector<uint8_t> encode(const uint8_t* data, size_t size, bool solid_continue);
  // The same with filter records for the given blocks (in order of their
  // start) in the stream; data holds the bytes the filters take.
  std::vector<uint8_t> encode(const uint8_t* data, size_t size, bool solid_continue,
                              const std::vector<LzFilterBlock>& filters);

  // A file of LZ parts and parts of another block kind (PPM): begin_file,
  // then the parts in order. encode_part codes its bytes as LZ blocks and
  // ends with `end`: the end-of-file code, or (switch_kind) the end-of-block
  // code that makes the decoder read a byte-aligned block header next; a
  // switch with no bytes writes that code only when the decoder is in an LZ
  // block. With end = none more of the LZ part follows in the next call:
  // the stream is returned up to its last whole byte, and the rest comes
  // with the next call (which must end the part before a skip). skip takes bytes another block kind codes:
  // they are window history for later matches, and the decoder has no LZ tables after them.
  void begin_file(bool solid_continue);
  std::vector<uint8_t> encode_part(const uint8_t* data, size_t size, LzPartEnd end);
  // The same with every byte a literal, without a search for matches: for
  // data that matches would not shrink, at a small fraction of the time.
  // The bytes still become window history for later matches.
  std::vector<uint8_t> encode_literals(const uint8_t* data, size_t size, LzPartEnd end);
  void skip(const uint8_t* data, size_t size);
  // How many bytes of data long matches into the window as it stands would
  // cover (a copy of an earlier file), from a quick look; nothing changes
  // for the decoder.
  size_t history_matches(const uint8_t* data, size_t size);

 private:
  std::unique_ptr<LzEncoderState> state_;
};

}  // namespace jaxpack
