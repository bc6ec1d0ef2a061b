#include <cstring>

#include "unpack/lz_decoder.h"

bool LzDecoder::end_of_block() {
  BitReader& in = input_.reader;
  const uint32_t v = in.peek16();
  bool new_file;
  bool new_table;
  if (v & 0x8000) {
    new_file = false;
    new_table = true;
    in.skip_bits(1);
  } else {
    new_file = true;
    new_table = (v & 0x4000) != 0;
    in.skip_bits(2);
  }
  // A file that ends with the new-table bit makes the next solid file start
  // with a table set.
  have_tables_ = !new_table;
  if (new_file) return false;
  return load_code_tables();
}

bool LzDecoder::load_code_tables() {
  BitReader& in = input_.reader;
  if (in.byte_pos > input_.input_end - 25 && !input_.fill()) return false;
  in.align_to_byte();
  const uint32_t v = in.peek16();
  if (v & 0x8000) {
    // The byte just peeked is the PPM block's flags byte.
    block_kind_ = BlockKind::kPpm;
    return ppm_.start(input_, ppm_escape_);
  }

  block_kind_ = BlockKind::kLz;
  last_low_offset_ = 0;
  low_offset_repeats_ = 0;
  // Without the keep bit the lengths are absolute, not deltas of the last set.
  if (!(v & 0x4000)) std::memset(prev_lengths_, 0, sizeof prev_lengths_);
  in.skip_bits(2);

  // The 20 bit-length code lengths: 15 escapes to a run of zeros (or to 15
  // itself when the run count is 0). The 25-byte check above covers them.
  uint8_t bit_lengths[20];
  for (int i = 0; i < 20;) {
    const uint32_t n = in.read_bits(4);
    if (n != 15) {
      bit_lengths[i++] = static_cast<uint8_t>(n);
      continue;
    }
    const uint32_t zeros = in.read_bits(4);
    if (zeros == 0) {
      bit_lengths[i++] = 15;
      continue;
    }
    for (uint32_t k = zeros + 2; k > 0 && i < 20; k--) bit_lengths[i++] = 0;
  }
  build_decode_table(bit_length_table_, bit_lengths, 20);

  uint8_t lengths[kTableLengths];
  for (int i = 0; i < kTableLengths;) {
    if (in.byte_pos > input_.input_end - 5 && !input_.fill()) return false;
    const uint32_t s = decode_symbol(in, bit_length_table_);
    if (s < 16) {
      lengths[i] = static_cast<uint8_t>((s + prev_lengths_[i]) & 0xF);
      i++;
    } else if (s < 18) {
      uint32_t n = s == 16 ? 3 + in.read_bits(3) : 11 + in.read_bits(7);
      // A repeat before any length has nothing to repeat; it repeats a zero.
      const uint8_t previous = i > 0 ? lengths[i - 1] : 0;
      for (; n > 0 && i < kTableLengths; n--) lengths[i++] = previous;
    } else {
      uint32_t n = s == 18 ? 3 + in.read_bits(3) : 11 + in.read_bits(7);
      for (; n > 0 && i < kTableLengths; n--) lengths[i++] = 0;
    }
  }
  have_tables_ = true;
  if (in.byte_pos > input_.input_end) return false;

  build_decode_table(main_table_, lengths, 299);
  build_literal_pairs(main_table_, literal_pairs_);
  build_decode_table(distance_table_, lengths + 299, 60);
  build_decode_table(low_distance_table_, lengths + 359, 17);
  build_decode_table(repeat_length_table_, lengths + 376, 28);
  std::memcpy(prev_lengths_, lengths, sizeof prev_lengths_);
  return true;
}
