#pragma once
#include <cstddef>
#include <cstdint>

// A second range coder for the PPM model, of the kind other PPM programs use:
// five leading bytes (the first always 0), the range divided by the total, the
// count subtracted from the code, normalisation to 24 bits, and the
// single-symbol decision split as bound = (range >> 14) * p with the escape
// keeping the rest of the range. Decoding another program's output through it
// shows that our model is the same model, independent of our own coder.
class ReferenceRangeDecoder {
 public:
  ReferenceRangeDecoder(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // False when the first byte is not 0.
  bool start() {
    if (next() != 0) return false;
    for (int i = 0; i < 4; i++) code_ = (code_ << 8) | next();
    return true;
  }

  uint32_t get_count(uint32_t total) {
    shifted_ = false;
    range_ /= total;
    return code_ / range_;
  }
  uint32_t get_count_shift(uint32_t bits) {
    shifted_ = true;
    whole_range_ = range_;
    shift_total_ = 1u << bits;
    range_ >>= bits;
    return code_ / range_;
  }
  void decode(uint32_t low, uint32_t high) {
    code_ -= low * range_;
    if (shifted_ && high == shift_total_) {
      range_ = whole_range_ - low * range_;
    } else {
      range_ *= high - low;
    }
    shifted_ = false;
    while (range_ < (1u << 24)) {
      code_ = (code_ << 8) | next();
      range_ <<= 8;
    }
  }

  size_t position() const { return pos_; }

 private:
  uint32_t next() { return pos_ < size_ ? data_[pos_++] : (pos_++, 0); }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  uint32_t code_ = 0;
  uint32_t range_ = 0xFFFFFFFF;
  uint32_t whole_range_ = 0;
  uint32_t shift_total_ = 0;
  bool shifted_ = false;
};
