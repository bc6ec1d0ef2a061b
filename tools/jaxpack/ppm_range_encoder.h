#pragma once
#include <cstdint>
#include <vector>

namespace jaxpack {

// The carry-less range coder of PPM blocks, encoding side. It keeps exactly
// the decoder's low and range: every narrowing and every normalisation step
// here is the decoder's, and each byte the decoder shifts into its code is
// the byte shifted out of low here at the same step. So the decoder reads
// precisely the bytes written, four at its start and one per step.
class PpmRangeEncoder {
 public:
  static constexpr uint32_t kTop = 1u << 24;
  static constexpr uint32_t kBot = 1u << 15;

  // Starts a new coder state; bytes go to the end of out.
  void start(std::vector<uint8_t>* out) {
    out_ = out;
    low_ = 0;
    range_ = 0xFFFFFFFF;
  }

  // The interval [low_count, low_count + count) of total.
  void encode(uint32_t low_count, uint32_t count, uint32_t total) {
    range_ /= total;
    low_ += range_ * low_count;
    range_ *= count;
    normalize();
  }

  // The same for a total of 2^bits (the single-symbol contexts).
  void encode_shift(uint32_t low_count, uint32_t count, int bits) {
    range_ >>= bits;
    low_ += range_ * low_count;
    range_ *= count;
    normalize();
  }

  // The four bytes the decoder took in advance at its start: after them it
  // has read exactly what was written, so whatever follows (the next block's
  // header, the next file) starts where it expects.
  void flush() {
    for (int i = 0; i < 4; i++) {
      out_->push_back(static_cast<uint8_t>(low_ >> 24));
      low_ <<= 8;
    }
  }

 private:
  void normalize() {
    for (;;) {
      if ((low_ ^ (low_ + range_)) >= kTop) {
        if (range_ >= kBot) return;
        // A range too small to go on that still straddles a top-byte
        // boundary is cut back to the part below the boundary.
        range_ = (0u - low_) & (kBot - 1);
      }
      out_->push_back(static_cast<uint8_t>(low_ >> 24));
      range_ <<= 8;
      low_ <<= 8;
    }
  }

  std::vector<uint8_t>* out_ = nullptr;
  uint32_t low_ = 0;
  uint32_t range_ = 0xFFFFFFFF;
};

}  // namespace jaxpack
