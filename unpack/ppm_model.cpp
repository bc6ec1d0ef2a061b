#include "unpack/ppm_model.h"

namespace {
constexpr uint16_t kInitBinEsc[8] = {0x3CDD, 0x1F3F, 0x59BF, 0x48F3, 0x64A1, 0x5ABC, 0x6632, 0x6051};
constexpr uint32_t S = PpmModel::kStateSize;
}  // namespace

PpmModel::PpmModel() {
  ns_to_bs_index[0] = 2 * 0;
  ns_to_bs_index[1] = 2 * 1;
  std::memset(ns_to_bs_index + 2, 2 * 2, 9);
  std::memset(ns_to_bs_index + 11, 2 * 3, 256 - 11);
  // Rows 0 to 2 for one to three unmasked symbols, then row r for r - 2
  // consecutive counts.
  int i = 0;
  for (; i < 3; i++) ns_to_index[i] = static_cast<uint8_t>(i);
  // Group r holds r - 2 consecutive counts: i = 3 gets row 3, i = 4 and 5 get row 4, and i = 6 to
  // 8 get row 5.
  for (int m = i, k = 1, step = 1; i < 256; i++) {
    ns_to_index[i] = static_cast<uint8_t>(m);
    if (--k == 0) {
      k = ++step;
      m++;
    }
  }
  std::memset(hb_to_flag, 0, 0x40);
  std::memset(hb_to_flag + 0x40, 0x08, 0x100 - 0x40);
  dummy_see.summ = 0;
  dummy_see.shift = kPeriodBits;
  dummy_see.count = 64;
  std::memset(char_mask, 0, sizeof char_mask);
}

void PpmModel::start(int order) {
  esc_count = 1;
  max_order = order;
  restart();
}

void PpmModel::restart() {
  std::memset(char_mask, 0, sizeof char_mask);
  arena.reset();
  base_ = arena.base();
  // For example, max_order 6 gives -7, and any order of 12 or above gives -13.
  init_rl = -(max_order < 12 ? max_order : 12) - 1;
  min_context = max_context = arena.alloc_context();
  set_suffix(min_context, 0);
  order_fall = max_order;
  set_num_stats(min_context, 256);
  set_summ_freq(min_context, 257);
  // Symbol arrays take (count + 1) / 2 units throughout, so 256 symbols need 128 units.
  const uint32_t st = arena.alloc_units(256 / 2);
  set_stats(min_context, st);
  found_state = st;
  for (uint32_t i = 0; i < 256; i++) {
    base_[st + i * S] = static_cast<uint8_t>(i);
    base_[st + i * S + 1] = 1;
    set_successor(st + i * S, 0);
  }
  run_length = init_rl;
  prev_success = 0;
  for (int i = 0; i < 128; i++) {
    for (int k = 0; k < 8; k++) {
      for (int m = 0; m < 64; m += 8)
        bin_summ_table[i][k + m] = static_cast<uint16_t>(kBinScale - kInitBinEsc[k] / (i + 2));
    }
  }
  for (int i = 0; i < 25; i++) {
    // Row 0 starts at 10 and row 24 at 130.
    for (int k = 0; k < 16; k++) see[i][k].init(5 * i + 10);
  }
}

// Halves the frequencies of the current context (keeping them sorted),
// drops the symbols that reach 0 and turns a context left with one symbol
// into a single-symbol context.
void PpmModel::rescale() {
  const uint32_t ctx = min_context;
  const uint32_t first = stats(ctx);
  const uint32_t old_ns = num_stats(ctx);
  uint32_t p = found_state;
  // The found state is bubbled to the front first, so it gets the +4 below.
  for (; p != first; p -= S) swap_states(p, p - S);
  set_freq(first, freq(first) + 4);
  set_summ_freq(ctx, summ_freq(ctx) + 4);
  int esc_freq = static_cast<int>(summ_freq(ctx)) - static_cast<int>(freq(p));
  // When order_fall is 0, halving rounds down, so a frequency of 1 becomes 0 and that symbol is
  // dropped; otherwise (1 + 1) >> 1 keeps it at 1.
  const uint32_t adder = order_fall != 0;
  uint32_t f = (freq(p) + adder) >> 1;
  set_freq(p, f);
  uint32_t summ = f;
  uint32_t i = old_ns - 1;
  do {
    p += S;
    esc_freq -= static_cast<int>(freq(p));
    f = (freq(p) + adder) >> 1;
    set_freq(p, f);
    summ += f;
    // Insertion keeps the array in descending frequency, so the zeros collect at the end.
    if (f > freq(p - S)) {
      uint8_t moving[S];
      std::memcpy(moving, base_ + p, S);
      uint32_t q = p;
      do {
        std::memcpy(base_ + q, base_ + q - S, S);
        q -= S;
      } while (q != first && f > freq(q - S));
      std::memcpy(base_ + q, moving, S);
    }
  } while (--i);
  // The walk back counts the trailing zeros in i; each dropped symbol adds one to the escape.
  if (freq(p) == 0) {
    do {
      i++;
      p -= S;
    } while (freq(p) == 0);
    esc_freq += static_cast<int>(i);
    const uint32_t ns = old_ns - i;
    set_num_stats(ctx, ns);
    if (ns == 1) {
      uint8_t only[S];
      std::memcpy(only, base_ + first, S);
      do {
        // The lone symbol is halved, rounding up, once per halving of the escape until the escape
        // is 1 or less.
        only[1] = static_cast<uint8_t>(only[1] - (only[1] >> 1));
        esc_freq >>= 1;
      } while (esc_freq > 1);
      arena.free_units(first, (old_ns + 1) >> 1);
      std::memcpy(base_ + one_state(ctx), only, S);
      found_state = one_state(ctx);
      return;
    }
  }
  esc_freq -= esc_freq >> 1;
  summ += static_cast<uint32_t>(esc_freq);
  set_summ_freq(ctx, summ);
  const uint32_t n0 = (old_ns + 1) >> 1;
  const uint32_t n1 = (num_stats(ctx) + 1) >> 1;
  // Units change only when (count + 1) / 2 changes: 7 symbols to 6 keeps 4 units against 3.
  if (n0 != n1) set_stats(ctx, arena.shrink_units(first, n0, n1));
  found_state = stats(ctx);
}

uint32_t PpmModel::create_child(uint32_t ctx, uint32_t st, uint32_t up_symbol, uint32_t up_freq,
                                uint32_t up_successor) {
  const uint32_t c = arena.alloc_context();
  if (!c) return 0;
  set_num_stats(c, 1);
  // A single-symbol context keeps its one state inline: symbol, frequency and successor.
  base_[c + 2] = static_cast<uint8_t>(up_symbol);
  base_[c + 3] = static_cast<uint8_t>(up_freq);
  store32(c + 4, up_successor);
  set_suffix(c, ctx);
  set_successor(st, c);
  return c;
}

// Creates the chain of single-symbol contexts from the deepest existing
// context for the found symbol down to the current one. 0 when the arena is
// full (or the model is broken: a symbol missing from a suffix).
uint32_t PpmModel::create_successors(bool skip, uint32_t p1) {
  uint32_t pc = min_context;
  const uint32_t up_branch = successor(found_state);
  const uint32_t fs_symbol = symbol(found_state);
  uint32_t ps[kMaxOrder];
  int n = 0;
  uint32_t p;
  if (!skip) {
    ps[n++] = found_state;
    if (!suffix(pc)) goto no_loop;
  }
  // update_model has already found the symbol in the first suffix, so the search skips that
  // lookup.
  if (p1) {
    p = p1;
    pc = suffix(pc);
    goto loop_entry;
  }
  do {
    pc = suffix(pc);
    if (!pc) return 0;
    if (num_stats(pc) != 1) {
      p = find_state(pc, fs_symbol);
      if (!p) return 0;
    } else {
      p = one_state(pc);
    }
  loop_entry:
    // The first state whose successor differs from up_branch already leads to a real context,
    // which becomes the parent of the new chain.
    if (successor(p) != up_branch) {
      pc = successor(p);
      break;
    }
    if (n >= kMaxOrder) return 0;
    ps[n++] = p;
  } while (suffix(pc));
no_loop:
  if (n == 0) return pc;
  {
    const uint32_t up_symbol = base_[up_branch];
    const uint32_t up_successor = up_branch + 1;
    uint32_t up_freq;
    if (num_stats(pc) != 1) {
      if (pc <= arena.text) return 0;
      p = find_state(pc, up_symbol);
      if (!p) return 0;
      const uint32_t cf = freq(p) - 1;
      const uint32_t s0 = summ_freq(pc) - num_stats(pc) - cf;
      // For example, cf 3 and s0 10 give 1 + (15 > 10) = 2, while cf 10 and s0 4 give 1 + 31 / 8 =
      // 4.
      if (2 * cf <= s0) {
        up_freq = 1 + (5 * cf > s0);
      } else if (s0 == 0) {
        return 0;  // only a broken model gets here
      } else {
        up_freq = 1 + (2 * cf + 3 * s0 - 1) / (2 * s0);
      }
    } else {
      up_freq = freq(one_state(pc));
    }
    // The stack pops in reverse, so each new context's suffix is the one created just before it.
    do {
      pc = create_child(pc, ps[--n], up_symbol, up_freq, up_successor);
      if (!pc) return 0;
    } while (n != 0);
  }
  return pc;
}

void PpmModel::update_model() {
  const uint32_t fs = found_state;
  const uint32_t fs_symbol = symbol(fs);
  const uint32_t fs_freq = freq(fs);
  uint32_t fs_successor = successor(fs);
  uint32_t p = 0;
  uint32_t pc;
  uint32_t successor_ref;
  uint32_t ns;
  uint32_t s0;

  if (fs_freq < kMaxFreq / 4 && (pc = suffix(min_context)) != 0) {
    if (num_stats(pc) != 1) {
      p = stats(pc);
      if (symbol(p) != fs_symbol) {
        p = find_state(pc, fs_symbol);
        if (!p) goto restart_model;
        // Swapping with the predecessor once it is reached keeps the array roughly sorted.
        if (freq(p) >= freq(p - S)) {
          swap_states(p, p - S);
          p -= S;
        }
      }
      if (freq(p) < kMaxFreq - 9) {
        set_freq(p, freq(p) + 2);
        set_summ_freq(pc, summ_freq(pc) + 2);
      }
    } else {
      p = one_state(pc);
      set_freq(p, freq(p) + (freq(p) < 32));
    }
  }
  if (order_fall == 0) {
    min_context = max_context = create_successors(true, p);
    set_successor(found_state, min_context);
    if (!min_context) goto restart_model;
    return;
  }
  base_[arena.text++] = static_cast<uint8_t>(fs_symbol);
  successor_ref = arena.text;
  if (arena.text >= arena.units_start) goto restart_model;
  if (fs_successor) {
    if (fs_successor <= arena.text) {
      fs_successor = create_successors(false, p);
      if (!fs_successor) goto restart_model;
    }
    if (--order_fall == 0) {
      successor_ref = fs_successor;
      arena.text -= (max_context != min_context);
    }
  } else {
    set_successor(found_state, successor_ref);
    fs_successor = min_context;
  }
  ns = num_stats(min_context);
  s0 = summ_freq(min_context) - ns - (fs_freq - 1);
  for (pc = max_context; pc != min_context; pc = suffix(pc)) {
    if (!pc) goto restart_model;
    uint32_t ns1 = num_stats(pc);
    if (ns1 != 1) {
      // An even count means the units are full: 4 symbols fill 2 units, so a fifth needs a third
      // unit.
      if ((ns1 & 1) == 0) {
        const uint32_t grown = arena.expand_units(stats(pc), ns1 >> 1);
        if (!grown) goto restart_model;
        set_stats(pc, grown);
      }
      const uint32_t sf = summ_freq(pc);
      set_summ_freq(pc, sf + (2 * ns1 < ns) + 2 * ((4 * ns1 <= ns) & (sf <= 8 * ns1)));
    } else {
      const uint32_t st = arena.alloc_units(1);
      if (!st) goto restart_model;
      std::memcpy(base_ + st, base_ + one_state(pc), S);
      set_stats(pc, st);
      uint32_t f = freq(st);
      f = f < kMaxFreq / 4 - 1 ? f + f : kMaxFreq - 4;
      set_freq(st, f);
      set_summ_freq(pc, f + init_esc + (ns > 3));
    }
    // For example, fs_freq 2, summ 10 and s0 20 give cf = 64 and sf = 30; since 64 < 180, cf = 1 +
    // 1 + 0 = 2 and summ rises by 3.
    uint32_t cf = 2 * fs_freq * (summ_freq(pc) + 6);
    const uint32_t sf = s0 + summ_freq(pc);
    if (cf < 6 * sf) {
      cf = 1 + (cf > sf) + (cf >= 4 * sf);
      set_summ_freq(pc, summ_freq(pc) + 3);
    } else {
      cf = 4 + (cf >= 9 * sf) + (cf >= 12 * sf) + (cf >= 15 * sf);
      set_summ_freq(pc, summ_freq(pc) + cf);
    }
    const uint32_t added = stats(pc) + ns1 * S;
    set_successor(added, successor_ref);
    base_[added] = static_cast<uint8_t>(fs_symbol);
    base_[added + 1] = static_cast<uint8_t>(cf);
    set_num_stats(pc, ns1 + 1);
  }
  max_context = min_context = fs_successor;
  return;

// Reached on a full arena or a broken link; the model starts over with esc_count 0.
restart_model:
  restart();
  esc_count = 0;
}
