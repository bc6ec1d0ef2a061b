#pragma once
#include <cstdint>
#include <cstring>

#include "unpack/ppm_arena.h"

// The order-N byte model of the PPM blocks (PPMd, variant H): contexts with
// information inheritance, secondary escape estimation, single-symbol
// contexts with adaptive escape probabilities.
//
// The model knows nothing of the coder. One coding step, as the decoder's
// ppm_decode_symbol (ppm_decode_step.h) runs it and an encoder mirrors it:
//
//   0. start() once per new model; the arena is sized before (arena.allocate).
//   1. Before coding, the current context (min_context) is a single-symbol
//      context (num_stats == 1) or a multi-symbol one.
//   2. Single-symbol: bin_summ() is the probability (of 2^14) that its one
//      symbol comes. The symbol codes [0, p), then update_bin(); an escape
//      codes [p, 2^14), then escape_bin().
//   3. Multi-symbol: the symbols' frequencies in array order over the total
//      summ_freq; the escape is [sum of all, summ_freq). The first symbol
//      coded: update1_0(state); another: the coder interval first, then
//      update1(state); an escape: escape_first(), which masks every symbol.
//   4. After an escape: leave_context() walks to the next suffix that has an
//      unmasked symbol (false: none left, a broken stream). Then
//      see_context(diff) gives the escape frequency (its get_mean()), the
//      unmasked symbols follow in array order with their frequencies, the
//      escape comes last. A symbol: see.update(), then update2(state); an
//      escape: escape_masked(see, total) with the total including the escape.
//   5. Once a symbol is coded (found_state set): next_context().
//
// All references are arena offsets (PpmArena); the accessors below read and
// write the 12-byte context and 6-byte symbol records in place.
class PpmModel {
 public:
  static constexpr int kMaxOrder = 64;
  static constexpr uint32_t kMaxFreq = 124;
  static constexpr int kIntervalBits = 7;
  static constexpr int kPeriodBits = 7;
  static constexpr int kTotalBits = kIntervalBits + kPeriodBits;  // 14
  static constexpr uint32_t kInterval = 1u << kIntervalBits;
  static constexpr uint32_t kBinScale = 1u << kTotalBits;
  // The escape frequency a binary context passes on when it grows, by its
  // escape probability / 1024.
  static constexpr uint8_t kExpEscape[16] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};

  // Secondary escape estimation: an adaptive mean of escape frequencies.
  struct SeeContext {
    uint16_t summ;
    uint8_t shift;
    uint8_t count;
    void init(uint32_t value) {
      shift = kPeriodBits - 4;
      summ = static_cast<uint16_t>(value << shift);
      count = 4;
    }
    uint32_t get_mean() {
      const uint32_t mean = static_cast<uint32_t>(summ) >> shift;
      summ = static_cast<uint16_t>(summ - mean);
      return mean + (mean == 0);
    }
    void update() {
      if (shift < kPeriodBits && --count == 0) {
        summ = static_cast<uint16_t>(summ * 2);
        count = static_cast<uint8_t>(3 << shift++);
      }
    }
  };

  PpmModel();

  // A new model of max_order (2 to 64) in an arena that is allocated and
  // sized: the escape counter starts at 1 and the model restarts.
  void start(int max_order);
  // Empties the arena and starts over with the order-0 context of all 256
  // symbols; the SEE and single-symbol statistics go back to their start.
  void restart();

  // --- record accessors (offsets into the arena) ---
  uint8_t* at(uint32_t offset) const { return base_ + offset; }
  uint32_t offset_of(const uint8_t* p) const { return static_cast<uint32_t>(p - base_); }
  uint32_t load32(uint32_t offset) const {
    uint32_t v;
    std::memcpy(&v, base_ + offset, 4);
    return v;
  }
  void store32(uint32_t offset, uint32_t v) { std::memcpy(base_ + offset, &v, 4); }
  uint16_t load16(uint32_t offset) const {
    uint16_t v;
    std::memcpy(&v, base_ + offset, 2);
    return v;
  }
  void store16(uint32_t offset, uint16_t v) { std::memcpy(base_ + offset, &v, 2); }

  // Context: num_stats u16 at 0; summ_freq u16 at 2 and stats at 4, or the
  // one symbol record at 2 when num_stats is 1; suffix at 8.
  uint32_t num_stats(uint32_t ctx) const { return load16(ctx); }
  void set_num_stats(uint32_t ctx, uint32_t n) { store16(ctx, static_cast<uint16_t>(n)); }
  uint32_t summ_freq(uint32_t ctx) const { return load16(ctx + 2); }
  void set_summ_freq(uint32_t ctx, uint32_t v) { store16(ctx + 2, static_cast<uint16_t>(v)); }
  uint32_t stats(uint32_t ctx) const { return load32(ctx + 4); }
  void set_stats(uint32_t ctx, uint32_t s) { store32(ctx + 4, s); }
  uint32_t suffix(uint32_t ctx) const { return load32(ctx + 8); }
  void set_suffix(uint32_t ctx, uint32_t s) { store32(ctx + 8, s); }
  static uint32_t one_state(uint32_t ctx) { return ctx + 2; }

  // Symbol record: symbol u8 at 0, freq u8 at 1, successor at 2.
  static constexpr uint32_t kStateSize = 6;
  uint32_t symbol(uint32_t st) const { return base_[st]; }
  uint32_t freq(uint32_t st) const { return base_[st + 1]; }
  void set_freq(uint32_t st, uint32_t f) { base_[st + 1] = static_cast<uint8_t>(f); }
  uint32_t successor(uint32_t st) const { return load32(st + 2); }
  void set_successor(uint32_t st, uint32_t s) { store32(st + 2, s); }
  void swap_states(uint32_t a, uint32_t b) {
    uint8_t t[kStateSize];
    std::memcpy(t, base_ + a, kStateSize);
    std::memcpy(base_ + a, base_ + b, kStateSize);
    std::memcpy(base_ + b, t, kStateSize);
  }

  // A context reference is sound when it lies above the text and at or below
  // the heap end; anything else means a broken model or stream.
  bool is_sound(uint32_t ref) const { return ref > arena.text && ref <= arena.heap_end; }

  // --- the coding steps (see the top of this file) ---
  // The probability of the single-symbol context's symbol (sets
  // hi_bits_flag from the previous symbol, as the escape will need it).
  uint16_t& bin_summ();
  void update_bin(uint16_t& bs);
  void escape_bin(uint16_t& bs);
  void update1_0(uint32_t st);
  void update1(uint32_t st);
  void escape_first();
  bool leave_context();
  // The escape frequency of a masked context with diff unmasked symbols.
  SeeContext* see_context(uint32_t diff, uint32_t* escape_freq);
  void update2(uint32_t st);
  void escape_masked(SeeContext* see, uint32_t total);
  void next_context();

  // Whether a symbol is masked for the current escape.
  bool masked(uint32_t sym) const { return char_mask[sym] == esc_count; }

  PpmArena arena;

  uint32_t min_context = 0;
  uint32_t max_context = 0;
  uint32_t found_state = 0;  // 0: none (after an escape)
  uint32_t num_masked = 0;
  uint32_t init_esc = 0;
  int order_fall = 0;
  int max_order = 0;
  int run_length = 0;
  int init_rl = 0;
  uint32_t esc_count = 0;
  uint32_t prev_success = 0;
  uint32_t hi_bits_flag = 0;

  uint8_t char_mask[256];
  uint8_t ns_to_index[256];     // symbol-count difference - 1 -> SEE row
  uint8_t ns_to_bs_index[256];  // suffix symbol count - 1 -> single-symbol column
  uint8_t hb_to_flag[256];      // high-bits flag of a symbol
  uint16_t bin_summ_table[128][64];
  SeeContext see[25][16];
  SeeContext dummy_see;

 private:
  void rescale();
  uint32_t create_successors(bool skip, uint32_t p1);
  void update_model();
  uint32_t create_child(uint32_t ctx, uint32_t st, uint32_t up_symbol, uint32_t up_freq,
                        uint32_t up_successor);
  // Finds sym among the symbols of a multi-symbol context; 0 when absent.
  uint32_t find_state(uint32_t ctx, uint32_t sym) const {
    return find_symbol(stats(ctx), num_stats(ctx), sym);
  }
  // The first of the n records from first that holds sym; 0 when none does.
  // Contexts of code often hold most of the 256 symbols: four records a step.
  uint32_t find_symbol(uint32_t first, uint32_t n, uint32_t sym) const {
    const uint8_t* st = base_ + first;
    for (; n >= 4; n -= 4, st += 4 * kStateSize) {
      if (st[0] == sym) return offset_of(st);
      if (st[kStateSize] == sym) return offset_of(st + kStateSize);
      if (st[2 * kStateSize] == sym) return offset_of(st + 2 * kStateSize);
      if (st[3 * kStateSize] == sym) return offset_of(st + 3 * kStateSize);
    }
    for (; n > 0; n--, st += kStateSize) {
      if (st[0] == sym) return offset_of(st);
    }
    return 0;
  }
  // Masks every symbol of a multi-symbol context; returns their number.
  uint32_t mask_symbols(uint32_t ctx) {
    const uint32_t n = num_stats(ctx);
    const uint8_t* st = base_ + stats(ctx);
    const uint8_t stamp = static_cast<uint8_t>(esc_count);
    for (const uint8_t* const end = st + n * kStateSize; st != end; st += kStateSize)
      char_mask[st[0]] = stamp;
    return n;
  }
  void clear_mask() {
    esc_count = 1;
    std::memset(char_mask, 0, sizeof char_mask);
  }

  uint8_t* base_ = nullptr;  // arena.base(), cached by restart()
};

// The steps run for every symbol, inline in the coding loops.

inline uint16_t& PpmModel::bin_summ() {
  const uint32_t st = one_state(min_context);
  hi_bits_flag = hb_to_flag[symbol(found_state)];
  // The masks only keep a damaged model inside the table.
  const uint32_t row = (freq(st) - 1) & 127;
  const uint32_t column = prev_success + ns_to_bs_index[(num_stats(suffix(min_context)) - 1) & 255] +
                          hi_bits_flag + 2 * hb_to_flag[symbol(st)] +
                          ((static_cast<uint32_t>(run_length) >> 26) & 0x20);
  return bin_summ_table[row][column];
}

inline void PpmModel::update_bin(uint16_t& bs) {
  const uint32_t st = one_state(min_context);
  found_state = st;
  set_freq(st, freq(st) + (freq(st) < 128));
  bs = static_cast<uint16_t>(bs + kInterval - ((bs + 32u) >> 7));
  prev_success = 1;
  run_length++;
}

inline void PpmModel::escape_bin(uint16_t& bs) {
  bs = static_cast<uint16_t>(bs - ((bs + 32u) >> 7));
  init_esc = kExpEscape[bs >> 10];
  num_masked = 1;
  char_mask[symbol(one_state(min_context))] = static_cast<uint8_t>(esc_count);
  prev_success = 0;
  found_state = 0;
}

inline void PpmModel::update1_0(uint32_t st) {
  const uint32_t ctx = min_context;
  prev_success = 2 * freq(st) > summ_freq(ctx);
  run_length += static_cast<int>(prev_success);
  found_state = st;
  set_freq(st, freq(st) + 4);
  set_summ_freq(ctx, summ_freq(ctx) + 4);
  if (freq(st) > kMaxFreq) rescale();
}

inline void PpmModel::update1(uint32_t st) {
  const uint32_t ctx = min_context;
  prev_success = 0;
  found_state = st;
  set_freq(st, freq(st) + 4);
  set_summ_freq(ctx, summ_freq(ctx) + 4);
  // Only a symbol that overtakes its neighbour can have passed the limit
  // (the published model checks no other).
  if (freq(st) > freq(st - kStateSize)) {
    swap_states(st, st - kStateSize);
    found_state = st - kStateSize;
    if (freq(found_state) > kMaxFreq) rescale();
  }
}

inline void PpmModel::escape_first() {
  prev_success = 0;
  hi_bits_flag = hb_to_flag[symbol(found_state)];
  num_masked = mask_symbols(min_context);
  found_state = 0;
}

inline bool PpmModel::leave_context() {
  do {
    order_fall++;
    min_context = suffix(min_context);
    if (!is_sound(min_context)) return false;
  } while (num_stats(min_context) == num_masked);
  return true;
}

inline PpmModel::SeeContext* PpmModel::see_context(uint32_t diff, uint32_t* escape_freq) {
  const uint32_t ctx = min_context;
  const uint32_t n = num_stats(ctx);
  if (n == 256) {
    *escape_freq = 1;
    return &dummy_see;
  }
  const int suffix_more = static_cast<int>(num_stats(suffix(ctx))) - static_cast<int>(n);
  SeeContext* s = &see[ns_to_index[(diff - 1) & 255]][(static_cast<int>(diff) < suffix_more) +
                                                      2 * (summ_freq(ctx) < 11 * n) +
                                                      4 * (num_masked > diff) + hi_bits_flag];
  *escape_freq = s->get_mean();
  return s;
}

inline void PpmModel::update2(uint32_t st) {
  const uint32_t ctx = min_context;
  found_state = st;
  set_freq(st, freq(st) + 4);
  set_summ_freq(ctx, summ_freq(ctx) + 4);
  if (freq(st) > kMaxFreq) rescale();
  esc_count = (esc_count + 1) & 0xFF;
  run_length = init_rl;
}

inline void PpmModel::escape_masked(SeeContext* s, uint32_t total) {
  // Symbols masked before keep their mark; marking them again changes nothing.
  num_masked = mask_symbols(min_context);
  s->summ = static_cast<uint16_t>(s->summ + total);
}

inline void PpmModel::next_context() {
  const uint32_t next = successor(found_state);
  if (order_fall == 0 && next > arena.text) {
    min_context = max_context = next;
  } else {
    update_model();
    if (esc_count == 0) clear_mask();
  }
}
