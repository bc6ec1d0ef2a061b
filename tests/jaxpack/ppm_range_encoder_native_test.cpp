/*
 * Checks the PPM range encoder against a decoder written out from the format. Random streams of
 * intervals are encoded after a byte that is already in the output vector, then decoded step by
 * step. Each decoded count must fall inside the interval encoded at that step. The decoder must
 * also consume exactly the bytes the encoder wrote up to flush, without reading past their end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "tools/jaxpack/ppm_range_encoder.h"

namespace {

// The module's range decoder as the format defines it, written out here so
// the encoder is checked against the definition and not against itself.
class DefinitionDecoder {
 public:
  // Four bytes prime code_; an input shorter than that sets overran through next.
  explicit DefinitionDecoder(const std::vector<uint8_t>& in) : in_(in) {
    for (int i = 0; i < 4; i++) code_ = (code_ << 8) | next();
  }
  // Divides the range into total units and returns which unit code_ falls in; total must be
  // nonzero and no larger than range_.
  uint32_t count(uint32_t total) {
    range_ /= total;
    return (code_ - low_) / range_;
  }
  // The same as count for a total of 2^bits: with 14 bits, range_ >>= 14 equals range_ / 16384.
  uint32_t shift_count(int bits) {
    range_ >>= bits;
    return (code_ - low_) / range_;
  }
  void narrow(uint32_t low_count, uint32_t high_count) {
    low_ += range_ * low_count;
    range_ *= high_count - low_count;
    // A byte is shifted in while the top bytes of low_ and low_ + range_ agree. If range_ has
    // fallen below 2^15 while they still differ, range_ is cut to the distance from low_ up to the
    // next multiple of 2^15, so no carry reaches the top byte, and the comma expression makes the
    // shift happen anyway.
    while ((low_ ^ (low_ + range_)) < (1u << 24) ||
           (range_ < (1u << 15) && ((range_ = (0u - low_) & ((1u << 15) - 1)), true))) {
      code_ = (code_ << 8) | next();
      range_ <<= 8;
      low_ <<= 8;
    }
  }
  size_t bytes_read() const { return pos_; }
  bool overran() const { return overran_; }

 private:
  // Past the end it yields zero and records the overrun instead of reading outside in_.
  uint32_t next() {
    if (pos_ >= in_.size()) {
      overran_ = true;
      return 0;
    }
    return in_[pos_++];
  }
  const std::vector<uint8_t>& in_;
  size_t pos_ = 0;
  bool overran_ = false;
  uint32_t low_ = 0, code_ = 0, range_ = 0xFFFFFFFF;
};

// One encoded interval, [low, low + count) out of total.
struct Step {
  bool shifted;  // a power-of-two total of 2^14
  uint32_t low, count, total;
};

// Streams of the shapes the model produces: skewed intervals in small and
// large totals, near-certain and near-impossible binary decisions, and
// whole-range steps that narrow nothing.
std::vector<Step> steps_of(uint32_t seed, size_t n) {
  std::mt19937 rng(seed);
  std::vector<Step> steps;
  for (size_t i = 0; i < n; i++) {
    Step s{};
    // Remainders 3 and 4 both fall to the general case, so those intervals come twice as often.
    switch (rng() % 5) {
      case 0:
        s.shifted = true;
        s.total = 1u << 14;
        // When rng() % 64 is 0, low is 16383 and count is 1; otherwise low is 0 and count is 16320
        // to 16383.
        s.low = rng() % 2 ? 0 : 16384 - 1 - rng() % 64;
        s.count = s.low == 0 ? 16384 - 1 - rng() % 64 : 16384 - s.low;
        break;
      case 1:
        s.total = 1 + rng() % 32000;
        s.low = rng() % s.total;
        s.count = 1;
        break;
      case 2:
        s.total = 1 + rng() % 300;
        s.low = 0;
        s.count = s.total;
        break;
      default:
        s.total = 2 + rng() % 4000;
        s.low = rng() % s.total;
        // count is at least 1, and low + count never exceeds total.
        s.count = 1 + rng() % (s.total - s.low);
        break;
    }
    steps.push_back(s);
  }
  return steps;
}

TEST(PpmRangeEncoder, DecoderRecoversEveryIntervalAndReadsExactlyTheBytesWritten) {
  for (uint32_t seed = 1; seed <= 40; seed++) {
    SCOPED_TRACE(seed);
    // Every fourth seed encodes only 3 steps, so flush is also tested on a barely narrowed state.
    const std::vector<Step> steps = steps_of(seed, seed % 4 == 0 ? 3 : 5000);
    std::vector<uint8_t> out = {0xAB};  // bytes before the coder stay untouched
    jaxpack::PpmRangeEncoder enc;
    enc.start(&out);
    for (const Step& s : steps) {
      if (s.shifted)
        enc.encode_shift(s.low, s.count, 14);
      else
        enc.encode(s.low, s.count, s.total);
    }
    enc.flush();
    ASSERT_EQ(out[0], 0xAB);
    const std::vector<uint8_t> coded(out.begin() + 1, out.end());
    DefinitionDecoder dec(coded);
    for (size_t i = 0; i < steps.size(); i++) {
      const Step& s = steps[i];
      const uint32_t c = s.shifted ? dec.shift_count(14) : dec.count(s.total);
      ASSERT_GE(c, s.low) << "step " << i;
      ASSERT_LT(c, s.low + s.count) << "step " << i;
      // Narrowing by the same interval the encoder used keeps the decoder's state in step with it.
      dec.narrow(s.low, s.low + s.count);
    }
    EXPECT_FALSE(dec.overran());
    EXPECT_EQ(dec.bytes_read(), coded.size());
  }
}

}  // namespace
