#pragma once
#include <cstdint>
#include <vector>

namespace jaxpack {

// Most significant bit first, as the decoder's peek16 takes them.
class LzBitWriter {
 public:
  // bits from 0 to 32.
  void put(uint32_t value, int bits) {
    if (bits == 0) return;
    acc_ = (acc_ << bits) | (value & (bits == 32 ? 0xFFFFFFFFu : ((1u << bits) - 1)));
    pending_ += bits;
    while (pending_ >= 8) {
      pending_ -= 8;
      out_.push_back(static_cast<uint8_t>(acc_ >> pending_));
    }
  }
  // Zero bits up to the next byte boundary; the table reader aligns itself.
  void align() {
    if (pending_ > 0) put(0, 8 - pending_);
  }
  uint64_t bit_count() const { return out_.size() * 8ull + static_cast<uint64_t>(pending_); }
  // The whole bytes so far; the bits of a partial byte stay for later.
  std::vector<uint8_t> take_whole_bytes() {
    std::vector<uint8_t> result;
    result.swap(out_);
    return result;
  }
  // The stream so far with its last partial byte padded with zeros.
  std::vector<uint8_t> take() {
    align();
    std::vector<uint8_t> result;
    result.swap(out_);
    acc_ = 0;
    pending_ = 0;
    return result;
  }

 private:
  std::vector<uint8_t> out_;
  uint64_t acc_ = 0;
  int pending_ = 0;
};

}  // namespace jaxpack
