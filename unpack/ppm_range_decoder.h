#pragma once
#include <cstdint>

#include "unpack/lz_input.h"

// One byte of a PPM block from the LZ decoder's input. Past the valid bytes
// the stream reads as zeros, and the byte position stops one beyond them,
// where the LZ decoder's next refill reports the end; reads never leave the
// buffer.
inline uint32_t ppm_input_byte(LzInput& input) {
  BitReader& reader = input.reader;
  if (reader.byte_pos > 0x7FE2) input.fill();
  if (reader.byte_pos < input.input_end) return reader.buffer()[reader.byte_pos++];
  if (reader.byte_pos == input.input_end) reader.byte_pos++;
  return 0;
}

// The carry-less range decoder of PPM blocks. It takes whole bytes from the
// LZ decoder's input at its byte position (the bit position is not used
// inside a PPM block).
class PpmRangeDecoder {
 public:
  static constexpr uint32_t kTop = 1u << 24;
  static constexpr uint32_t kBottom = 1u << 15;

  void start(LzInput* input) {
    input_ = input;
    low_ = 0;
    code_ = 0;
    range_ = 0xFFFFFFFF;
    for (int i = 0; i < 4; i++) code_ = (code_ << 8) | ppm_input_byte(*input_);
  }

  // A count of 0xFFFFFFFF (past every total) when the total leaves no range,
  // which only a broken stream can bring about.
  uint32_t get_count(uint32_t total) {
    range_ /= total;
    if (range_ == 0) return 0xFFFFFFFF;
    return (code_ - low_) / range_;
  }
  uint32_t get_count_shift(uint32_t bits) {
    range_ >>= bits;
    if (range_ == 0) return 0xFFFFFFFF;
    return (code_ - low_) / range_;
  }
  void decode(uint32_t low_count, uint32_t high_count) {
    low_ += range_ * low_count;
    range_ *= high_count - low_count;
    for (;;) {
      if ((low_ ^ (low_ + range_)) >= kTop) {
        if (range_ >= kBottom) break;
        range_ = (0 - low_) & (kBottom - 1);
      }
      code_ = (code_ << 8) | ppm_input_byte(*input_);
      range_ <<= 8;
      low_ <<= 8;
    }
  }

 private:
  LzInput* input_ = nullptr;
  uint32_t low_ = 0;
  uint32_t code_ = 0;
  uint32_t range_ = 0;
};
