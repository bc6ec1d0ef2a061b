#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tools/jaxpack/ppm_range_encoder.h"

namespace jaxpack {

// Model parameters of the PPM blocks jaxpack writes.
struct PpmSettings {
  // 2 to 16, or 19 to 64 in steps of 3: what the block header can express.
  int order = 10;
  // The model's arena, 1 to 256 MB. The unpacker allocates the same.
  int memory_mb = 32;
};

bool ppm_order_valid(int order);

class PpmSymbolEncoder;

// Writes the PPM blocks of the packed stream and keeps the decoder's PPM
// state between them: the model (continued from block to block and from file
// to file of a solid run), the escape character, and the window history the
// match codes refer to.
class PpmBlockWriter {
 public:
  explicit PpmBlockWriter(PpmSettings settings);
  ~PpmBlockWriter();
  PpmBlockWriter(const PpmBlockWriter&) = delete;
  PpmBlockWriter& operator=(const PpmBlockWriter&) = delete;

  // solid_continue = false: the unpacker resets its escape character to 2
  // and the file's first PPM block starts a new model.
  void begin_file(bool solid_continue);

  // Appends one block coding data: its header (where the decoder's table
  // reader stands, byte-aligned), the bytes, and the escape that ends it:
  // end of file, or new LZ tables (ends_file = false, an LZ part follows).
  void write_block(const uint8_t* data, size_t size, bool ends_file, std::vector<uint8_t>& out);

  // Bytes that LZ blocks code: window history for the match codes.
  void skip(const uint8_t* data, size_t size);

 private:
  void put_symbol(int symbol);
  void put_literal(uint8_t byte);
  void put_match(uint32_t length, uint32_t distance);
  void append_history(const uint8_t* data, size_t size);
  // The longest earlier copy of the bytes at history index at (with avail
  // bytes ahead) that a match code can express; length 0 when none pays.
  void find_match(size_t at, size_t avail, uint32_t& length, uint32_t& distance) const;
  // Enters the positions up to index end into the match hash.
  void insert_until(size_t end);
  uint8_t choose_escape(const uint8_t* data, size_t size) const;

  PpmSettings settings_;
  std::unique_ptr<PpmSymbolEncoder> encoder_;
  PpmRangeEncoder coder_;
  bool model_live_ = false;
  int escape_ = 2;
  // The last window of output (both block kinds), from history_start_ on.
  std::vector<uint8_t> history_;
  uint64_t history_start_ = 0;
  uint64_t inserted_ = 0;        // absolute position of the next one to hash
  std::vector<uint64_t> heads_;  // absolute position + 1 per hash; 0 none
};

}  // namespace jaxpack
