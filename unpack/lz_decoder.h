#pragma once
#include <cstdint>

#include "unpack/filter_scheduler.h"
#include "unpack/lz_input.h"
#include "unpack/ppm_decoder.h"
#include "unpack/prefix_code_table.h"
#include "unpack/unpack_io.h"

// Decodes the packed data of unpack versions 29 and 36 into the bytes of one
// file (or one comment) over a 4 MB window. This header is the interface the
// data channel and the extraction use.
//
// The stream is a run of LZ blocks and PPM blocks (a table header with its
// top bit set starts a PPM block); both write into the same window. Filter
// records (main symbol 257, or the PPM escape and 3) queue filters over
// blocks of the window; the window flush runs them once their blocks are
// complete. The PPM model and its memory live on from file to file.
class LzDecoder {
 public:
  explicit LzDecoder(UnpackIO* io);
  ~LzDecoder();
  LzDecoder(const LzDecoder&) = delete;
  LzDecoder& operator=(const LzDecoder&) = delete;

  // Allocates the window (running out of memory is fatal) and resets the
  // decoder as for a non-solid file.
  void set_up();

  // The file's unpacked size; the caller sets it before decode_file.
  void set_dest_size(int64_t size) { dest_size_ = size; }

  // Decodes one file: method is the header's unpack version (29 and 36 are
  // decoded, anything else returns at once), solid keeps the state of the
  // previous file.
  void decode_file(int method, bool solid);

  static constexpr uint32_t kWindowSize = 0x400000;
  static constexpr uint32_t kWindowMask = kWindowSize - 1;

 private:
  static constexpr int kTableLengths = 404;  // main 299, distance 60, low 17, repeat 28
  enum class BlockKind { kLz, kPpm };

  // How a run of blocks of one kind ends: the file's data ends (flush the
  // window and return), the output passed the file's size (return at once),
  // or a block of the other kind follows.
  enum class BlockEnd { kFinish, kStop, kSwitch };

  void reset_non_solid();
  void decode_blocks();
  BlockEnd decode_lz_blocks();
  BlockEnd decode_ppm_blocks();
  static uint32_t copy_match(uint8_t* window, uint32_t dst, uint32_t length, uint32_t distance);
  static uint32_t copy_match_bytewise(uint8_t* window, uint32_t dst, uint32_t length, uint32_t distance);
  void remember_distance(uint32_t distance);
  uint32_t read_long_distance(BitBuffer& in);

  // Filter records: the LZ form after main symbol 257, and the PPM form
  // after the escape character and 3, whose bytes are decoded characters.
  // The PPM branch of the main loop, with write_pos_ current, calls
  //   read_ppm_filter_record([&] { return ppm_decode_char(); })
  // and ends the file when it returns false. Both read the record with the
  // window positions of the moment: the block start counts from write_pos_.
  bool read_lz_filter_record();
  template <typename NextChar>
  bool read_ppm_filter_record(NextChar&& next_char);

  // code_table_loader.cpp
  bool end_of_block();
  bool load_code_tables();

  // window_output.cpp
  void write_output(const uint8_t* data, uint32_t count);
  void flush_window();
  void write_window_range(uint32_t from, uint32_t to);

  UnpackIO* io_;
  LzInput input_;
  uint8_t* window_ = nullptr;
  uint32_t write_pos_ = 0;
  uint32_t flush_pos_ = 0;

  uint32_t recent_distances_[4] = {};
  uint32_t last_distance_ = 0;
  uint32_t last_match_length_ = 0;
  int32_t last_low_offset_ = 0;
  int32_t low_offset_repeats_ = 0;

  uint8_t prev_lengths_[kTableLengths] = {};
  bool have_tables_ = false;
  BlockKind block_kind_ = BlockKind::kLz;
  int ppm_escape_ = 2;
  PpmDecoder ppm_;

  int64_t dest_size_ = 0;
  int64_t written_size_ = 0;

  PrefixCodeTable main_table_;
  PrefixCodeTable distance_table_;
  PrefixCodeTable low_distance_table_;
  PrefixCodeTable repeat_length_table_;
  PrefixCodeTable bit_length_table_;
  uint32_t literal_pairs_[1 << PrefixCodeTable::kQuickBits] = {};  // of main_table_

  FilterScheduler filters_;
};

template <typename NextChar>
bool LzDecoder::read_ppm_filter_record(NextChar&& next_char) {
  return filters_.read_ppm_record(next_char, write_pos_, flush_pos_);
}
