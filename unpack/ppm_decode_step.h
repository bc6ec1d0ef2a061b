#pragma once
#include <cstdint>

#include "unpack/ppm_model.h"

// The decoding step below, on a coder of its own.
template <typename Coder>
[[gnu::always_inline]] inline int ppm_decode_symbol_in(PpmModel& m, Coder& coder);

// One symbol out of the model through a coder that offers three operations:
//   get_count(total)      the coder's position as a count below total;
//   get_count_shift(bits) the same for a total of 2^bits;
//   decode(low, high)     narrowing to [low, high) of the last total.
// A count at or past its total cannot come from a sound stream. Returns the
// byte, or -1 for a broken stream or model.
// The step works on a local copy of the coder: stores into the model's
// memory could otherwise touch it, and its state would go back to memory at
// every turn.
template <typename Coder>
int ppm_decode_symbol(PpmModel& m, Coder& coder) {
  Coder local = coder;
  const int sym = ppm_decode_symbol_in(m, local);
  coder = local;
  return sym;
}

template <typename Coder>
inline int ppm_decode_symbol_in(PpmModel& m, Coder& coder) {
  constexpr uint32_t S = PpmModel::kStateSize;
  const uint32_t ctx = m.min_context;
  if (!m.is_sound(ctx)) return -1;
  const uint32_t ns = m.num_stats(ctx);
  if (ns != 1) {
    const uint32_t first = m.stats(ctx);
    if (!m.is_sound(first)) return -1;
    // The symbols are usually not in cache; fetch them during the division.
    __builtin_prefetch(m.at(first));
    const uint32_t total = m.summ_freq(ctx);
    const uint32_t count = coder.get_count(total);
    if (count >= total) return -1;
    const uint8_t* st = m.at(first);
    // Most often the first symbol comes: its next context as well.
    __builtin_prefetch(m.at(m.successor(first)));
    uint32_t high = st[1];
    if (count < high) {
      coder.decode(0, high);
      m.update1_0(first);
    } else {
      // The escape needs the previous symbol's high-bits flag.
      if (!m.found_state) return -1;
      const uint8_t* const last = st + (ns - 1) * S;
      for (;;) {
        st += S;
        const uint32_t f = st[1];
        high += f;
        if (high > count) {
          coder.decode(high - f, high);
          m.update1(m.offset_of(st));
          break;
        }
        if (st == last) {
          coder.decode(high, total);
          m.escape_first();
          break;
        }
      }
    }
  } else {
    // The one symbol usually comes: fetch the context it leads to meanwhile.
    __builtin_prefetch(m.at(m.successor(PpmModel::one_state(ctx))));
    uint16_t& bs = m.bin_summ();
    const uint32_t p = bs;
    if (coder.get_count_shift(PpmModel::kTotalBits) < p) {
      coder.decode(0, p);
      m.update_bin(bs);
    } else {
      coder.decode(p, PpmModel::kBinScale);
      m.escape_bin(bs);
    }
  }

  while (!m.found_state) {
    if (!m.leave_context()) return -1;
    const uint32_t c = m.min_context;
    const uint32_t n = m.num_stats(c);
    // A context holds each byte value at most once.
    if (n < m.num_masked || n > 256) return -1;
    uint32_t escape;
    PpmModel::SeeContext* see = m.see_context(n - m.num_masked, &escape);
    const uint32_t first = m.stats(c);
    if (!m.is_sound(first)) return -1;
    // The unmasked symbols in array order, their running sums in one pass
    // without branches; a binary search over the sums finds the coded one.
    const uint8_t* const states = m.at(first);
    uint32_t sums[256];
    uint32_t sum = 0;
    {
      const uint8_t stamp = static_cast<uint8_t>(m.esc_count);
      const uint8_t* const mask = m.char_mask;
      const uint8_t* st = states;
      for (uint32_t k = 0; k < n; k++, st += S) {
        sum += st[1] & (0u - static_cast<uint32_t>(mask[st[0]] != stamp));
        sums[k] = sum;
      }
    }
    const uint32_t total = sum + escape;
    const uint32_t count = coder.get_count(total);
    if (count >= total) return -1;
    if (count < sum) {
      // The first symbol whose running sum passes the count, by halving
      // without branches on the sums (the coded symbol is unpredictable).
      const uint32_t* below = sums;
      for (uint32_t len = n; len > 1;) {
        const uint32_t half = len / 2;
        below += half & (0u - static_cast<uint32_t>(below[half - 1] <= count));
        len -= half;
      }
      const uint32_t k = static_cast<uint32_t>(below - sums) + (below[0] <= count);
      coder.decode(k == 0 ? 0 : sums[k - 1], sums[k]);
      see->update();
      m.update2(first + k * S);
    } else {
      coder.decode(sum, total);
      m.escape_masked(see, total);
    }
  }
  const int sym = static_cast<int>(m.symbol(m.found_state));
  m.next_context();
  return sym;
}
