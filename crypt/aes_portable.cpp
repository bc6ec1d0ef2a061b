// GCC's straight-line vectoriser packs the four column words into one
// vector register and then has to pull every byte index back out through
// it, which costs about a third of the speed of this code; keep it scalar.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-tree-slp-vectorize")
#endif

#include "crypt/aes_kernels.h"
#include "crypt/aes_tables.h"
#include "runtime/byte_order.h"

namespace {

// Four column words, spelt out as scalars so that the compiler keeps them
// in registers instead of shuffling an array through vector registers.
struct State {
  uint32_t a, b, c, d;
};

inline State load_state(const uint8_t* p) {
  return {load_le32(p), load_le32(p + 4), load_le32(p + 8), load_le32(p + 12)};
}

inline void store_state(uint8_t* p, const State& s) {
  store_le32(p, s.a);
  store_le32(p + 4, s.b);
  store_le32(p + 8, s.c);
  store_le32(p + 12, s.d);
}

inline State add_key(const State& s, const uint32_t* k) {
  return {s.a ^ k[0], s.b ^ k[1], s.c ^ k[2], s.d ^ k[3]};
}
inline State add(const State& s, const State& t) { return {s.a ^ t.a, s.b ^ t.b, s.c ^ t.c, s.d ^ t.d}; }

// One inverse round. InvShiftRows takes row r of output column c from input
// column c - r (row 1 of a from d, row 2 from c, row 3 from b, and so on);
// the tables carry InvSubBytes and InvMixColumns.
inline State inv_round(const AesTables& tables, const State& s, const uint32_t* k) {
  const auto& t = tables.inv_round;
  return {
      t[0][s.a & 0xFF] ^ t[1][(s.d >> 8) & 0xFF] ^ t[2][(s.c >> 16) & 0xFF] ^ t[3][s.b >> 24] ^ k[0],
      t[0][s.b & 0xFF] ^ t[1][(s.a >> 8) & 0xFF] ^ t[2][(s.d >> 16) & 0xFF] ^ t[3][s.c >> 24] ^ k[1],
      t[0][s.c & 0xFF] ^ t[1][(s.b >> 8) & 0xFF] ^ t[2][(s.a >> 16) & 0xFF] ^ t[3][s.d >> 24] ^ k[2],
      t[0][s.d & 0xFF] ^ t[1][(s.c >> 8) & 0xFF] ^ t[2][(s.b >> 16) & 0xFF] ^ t[3][s.a >> 24] ^ k[3],
  };
}

inline uint32_t inv_sub_column(const AesTables& tables, uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3) {
  const auto& box = tables.inv_sbox;
  return uint32_t(box[b0 & 0xFF]) | uint32_t(box[(b1 >> 8) & 0xFF]) << 8 |
         uint32_t(box[(b2 >> 16) & 0xFF]) << 16 | uint32_t(box[b3 >> 24]) << 24;
}

inline State inv_last_round(const AesTables& tables, const State& s, const uint32_t* k) {
  return {
      inv_sub_column(tables, s.a, s.d, s.c, s.b) ^ k[0],
      inv_sub_column(tables, s.b, s.a, s.d, s.c) ^ k[1],
      inv_sub_column(tables, s.c, s.b, s.a, s.d) ^ k[2],
      inv_sub_column(tables, s.d, s.c, s.b, s.a) ^ k[3],
  };
}

inline State decrypt(const AesTables& tables, State s, const uint32_t* rk) {
  s = add_key(s, rk + 4 * kAesRounds);
#pragma GCC unroll 9
  for (int r = kAesRounds - 1; r >= 1; r--) s = inv_round(tables, s, rk + 4 * r);
  return inv_last_round(tables, s, rk);
}

}  // namespace

void aes_cbc_decrypt_portable(const uint32_t round_keys[kAesRoundKeyWords], uint8_t iv[16], uint8_t* data,
                              size_t block_count) {
  const AesTables& tables = aes_tables();
  State chain = load_state(iv);
  // Two blocks per step: CBC decryption has no dependency between blocks,
  // and two independent chains of table look-ups keep the load ports busy.
  for (; block_count >= 2; block_count -= 2, data += 32) {
    const State c0 = load_state(data), c1 = load_state(data + 16);
    State s0 = add_key(c0, round_keys + 4 * kAesRounds);
    State s1 = add_key(c1, round_keys + 4 * kAesRounds);
#pragma GCC unroll 9
    for (int r = kAesRounds - 1; r >= 1; r--) {
      s0 = inv_round(tables, s0, round_keys + 4 * r);
      s1 = inv_round(tables, s1, round_keys + 4 * r);
    }
    store_state(data, add(inv_last_round(tables, s0, round_keys), chain));
    store_state(data + 16, add(inv_last_round(tables, s1, round_keys), c0));
    chain = c1;
  }
  if (block_count) {
    const State c0 = load_state(data);
    store_state(data, add(decrypt(tables, c0, round_keys), chain));
    chain = c0;
  }
  store_state(iv, chain);
}
