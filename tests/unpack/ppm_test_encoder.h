#pragma once
#include <cstdint>
#include <vector>

#include "unpack/ppm_model.h"

// The encoding side of a PPM block for the decoder's tests: the carry-less
// range coder and one coding step that mirrors ppm_decode_symbol. It makes
// streams in the module's own coding, with headers of the tests' choosing.
class PpmTestEncoder {
 public:
  explicit PpmTestEncoder(std::vector<uint8_t>* out) : out_(out) {}

  // Header bytes are the caller's; this starts the coder.
  void start_coder() {
    low_ = 0;
    range_ = 0xFFFFFFFF;
  }

  // The model is the caller's, started with the header's order and arena.
  void encode(PpmModel& m, uint8_t c) {
    constexpr uint32_t S = PpmModel::kStateSize;
    const uint32_t ctx = m.min_context;
    const uint32_t ns = m.num_stats(ctx);
    if (ns != 1) {
      uint32_t st = m.stats(ctx);
      const uint32_t total = m.summ_freq(ctx);
      if (m.symbol(st) == c) {
        narrow(0, m.freq(st), total);
        m.update1_0(st);
      } else {
        uint32_t low = m.freq(st);
        bool found = false;
        for (uint32_t k = 1; k < ns; k++) {
          st += S;
          if (m.symbol(st) == c) {
            narrow(low, low + m.freq(st), total);
            m.update1(st);
            found = true;
            break;
          }
          low += m.freq(st);
        }
        if (!found) {
          narrow(low, total, total);
          m.escape_first();
        }
      }
    } else {
      uint16_t& bs = m.bin_summ();
      const uint32_t p = bs;
      if (m.symbol(PpmModel::one_state(ctx)) == c) {
        narrow_shift(0, p);
        m.update_bin(bs);
      } else {
        narrow_shift(p, PpmModel::kBinScale);
        m.escape_bin(bs);
      }
    }
    while (!m.found_state) {
      m.leave_context();
      const uint32_t n = m.num_stats(m.min_context);
      uint32_t escape;
      PpmModel::SeeContext* see = m.see_context(n - m.num_masked, &escape);
      uint32_t st = m.stats(m.min_context);
      uint32_t sum = 0;
      uint32_t at = 0;
      uint32_t hit = 0;
      for (uint32_t k = 0; k < n; k++, st += S) {
        if (m.masked(m.symbol(st))) continue;
        if (m.symbol(st) == c) {
          at = sum;
          hit = st;
        }
        sum += m.freq(st);
      }
      if (hit) {
        narrow(at, at + m.freq(hit), sum + escape);
        see->update();
        m.update2(hit);
      } else {
        narrow(sum, sum + escape, sum + escape);
        m.escape_masked(see, sum + escape);
      }
    }
    m.next_context();
  }

  // The decoder reads four bytes ahead; these are they.
  void flush() {
    for (int i = 0; i < 4; i++) {
      out_->push_back(static_cast<uint8_t>(low_ >> 24));
      low_ <<= 8;
    }
  }

 private:
  void narrow(uint32_t low, uint32_t high, uint32_t total) {
    range_ /= total;
    low_ += range_ * low;
    range_ *= high - low;
    normalize();
  }
  void narrow_shift(uint32_t low, uint32_t high) {
    range_ >>= PpmModel::kTotalBits;
    low_ += range_ * low;
    range_ *= high - low;
    normalize();
  }
  void normalize() {
    for (;;) {
      if ((low_ ^ (low_ + range_)) >= (1u << 24)) {
        if (range_ >= (1u << 15)) return;
        range_ = (0 - low_) & ((1u << 15) - 1);
      }
      out_->push_back(static_cast<uint8_t>(low_ >> 24));
      range_ <<= 8;
      low_ <<= 8;
    }
  }

  std::vector<uint8_t>* out_;
  uint32_t low_ = 0;
  uint32_t range_ = 0xFFFFFFFF;
};

// A whole PPM block: header (flags, memory byte when bit 5 is set, escape
// byte when bit 6 is set), then data coded with model, then the coder's last
// bytes. With bit 5 the model is started here with the given order (which
// the test states rather than derives from the flags).
inline void append_ppm_block(std::vector<uint8_t>& out, PpmModel& model, uint8_t flags, uint8_t memory, uint8_t escape,
                             int order, const std::vector<uint8_t>& data) {
  out.push_back(flags);
  if (flags & 0x20) out.push_back(memory);
  if (flags & 0x40) out.push_back(escape);
  if (flags & 0x20) {
    model.arena.allocate((uint32_t{memory} + 1) << 20);
    model.start(order);
  }
  PpmTestEncoder encoder(&out);
  encoder.start_coder();
  for (uint8_t c : data) encoder.encode(model, c);
  encoder.flush();
}
