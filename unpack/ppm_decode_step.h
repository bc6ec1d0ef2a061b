#pragma once
#include <cstdint>

#include "unpack/ppm_model.h"

// One symbol out of the model through a coder that offers three operations:
//   get_count(total)      the coder's position as a count below total;
//   get_count_shift(bits) the same for a total of 2^bits;
//   decode(low, high)     narrowing to [low, high) of the last total.
// A count at or past its total cannot come from a sound stream. Returns the
// byte, or -1 for a broken stream or model.
template <typename Coder>
int ppm_decode_symbol(PpmModel& m, Coder& coder) {
  constexpr uint32_t S = PpmModel::kStateSize;
  const uint32_t ctx = m.min_context;
  if (!m.is_sound(ctx)) return -1;
  const uint32_t ns = m.num_stats(ctx);
  if (ns != 1) {
    uint32_t st = m.stats(ctx);
    if (!m.is_sound(st)) return -1;
    // The symbols are usually not in cache; fetch them during the division.
    __builtin_prefetch(m.at(st));
    const uint32_t total = m.summ_freq(ctx);
    const uint32_t count = coder.get_count(total);
    if (count >= total) return -1;
    uint32_t high = m.freq(st);
    if (count < high) {
      coder.decode(0, high);
      m.update1_0(st);
    } else {
      // The escape needs the previous symbol's high-bits flag.
      if (!m.found_state) return -1;
      for (uint32_t left = ns - 1;;) {
        st += S;
        const uint32_t f = m.freq(st);
        high += f;
        if (high > count) {
          coder.decode(high - f, high);
          m.update1(st);
          break;
        }
        if (--left == 0) {
          coder.decode(high, total);
          m.escape_first();
          break;
        }
      }
    }
  } else {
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
    if (n < m.num_masked) return -1;
    const uint32_t diff = n - m.num_masked;
    uint32_t escape;
    PpmModel::SeeContext* see = m.see_context(diff, &escape);
    const uint32_t first = m.stats(c);
    if (!m.is_sound(first)) return -1;
    // The unmasked symbols in array order, summed without branches; the
    // search for the coded one runs only when a symbol comes.
    const uint8_t* const states = m.at(first);
    const uint8_t stamp = static_cast<uint8_t>(m.esc_count);
    const uint8_t* const mask = m.char_mask;
    uint32_t sum = 0;
    uint32_t sum_odd = 0;
    uint32_t k = 0;
    for (; k + 2 <= n; k += 2) {
      const uint8_t* st = states + k * S;
      sum += st[1] & (0u - static_cast<uint32_t>(mask[st[0]] != stamp));
      sum_odd += st[S + 1] & (0u - static_cast<uint32_t>(mask[st[S]] != stamp));
    }
    if (k < n) sum += states[k * S + 1] & (0u - static_cast<uint32_t>(mask[states[k * S]] != stamp));
    sum += sum_odd;
    const uint32_t total = sum + escape;
    const uint32_t count = coder.get_count(total);
    if (count >= total) return -1;
    if (count < sum) {
      k = 0;
      uint32_t high = 0;
      uint32_t f;
      for (;; k++) {
        const uint8_t* st = states + k * S;
        f = st[1] & (0u - static_cast<uint32_t>(mask[st[0]] != stamp));
        high += f;
        if (high > count) break;
      }
      coder.decode(high - f, high);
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
