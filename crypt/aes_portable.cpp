#include <cstring>

#include "crypt/aes_kernels.h"
#include "crypt/aes_tables.h"

namespace {

inline uint32_t load_le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void store_le32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

struct Block {
  uint32_t w[4];
};

// One inverse round. InvShiftRows takes row r of output column c from input
// column c - r; the tables carry InvSubBytes and InvMixColumns.
inline Block inv_round(const Block& s, const uint32_t* key) {
  const auto& t = aes_tables.inv_round;
  Block o;
  for (int c = 0; c < 4; c++) {
    o.w[c] = t[0][s.w[c] & 0xFF] ^ t[1][(s.w[(c + 3) & 3] >> 8) & 0xFF] ^ t[2][(s.w[(c + 2) & 3] >> 16) & 0xFF] ^
             t[3][s.w[(c + 1) & 3] >> 24] ^ key[c];
  }
  return o;
}

inline Block inv_last_round(const Block& s, const uint32_t* key) {
  const auto& b = aes_tables.inv_sbox;
  Block o;
  for (int c = 0; c < 4; c++) {
    o.w[c] = aes_gf::column(b[s.w[c] & 0xFF], b[(s.w[(c + 3) & 3] >> 8) & 0xFF], b[(s.w[(c + 2) & 3] >> 16) & 0xFF],
                            b[s.w[(c + 1) & 3] >> 24]) ^
             key[c];
  }
  return o;
}

inline Block load_block(const uint8_t* p) {
  return Block{{load_le32(p), load_le32(p + 4), load_le32(p + 8), load_le32(p + 12)}};
}

inline Block add_key(Block b, const uint32_t* key) {
  for (int c = 0; c < 4; c++) b.w[c] ^= key[c];
  return b;
}

inline Block decrypt(Block s, const uint32_t* rk) {
  s = add_key(s, rk + 4 * kAesRounds);
#pragma GCC unroll 9
  for (int r = kAesRounds - 1; r >= 1; r--) s = inv_round(s, rk + 4 * r);
  return inv_last_round(s, rk);
}

}  // namespace

void aes_decrypt_block_portable(const uint32_t round_keys[kAesRoundKeyWords], const uint8_t in[16], uint8_t out[16]) {
  const Block p = decrypt(load_block(in), round_keys);
  for (int c = 0; c < 4; c++) store_le32(out + 4 * c, p.w[c]);
}

void aes_cbc_decrypt_portable(const uint32_t round_keys[kAesRoundKeyWords], uint8_t iv[16], uint8_t* data,
                              size_t block_count) {
  Block chain = load_block(iv);
  // Two blocks per step: CBC decryption has no dependency between blocks,
  // and two independent chains of table look-ups keep the load ports busy.
  for (; block_count >= 2; block_count -= 2, data += 32) {
    const Block c0 = load_block(data);
    const Block c1 = load_block(data + 16);
    Block s0 = add_key(c0, round_keys + 4 * kAesRounds);
    Block s1 = add_key(c1, round_keys + 4 * kAesRounds);
#pragma GCC unroll 9
    for (int r = kAesRounds - 1; r >= 1; r--) {
      s0 = inv_round(s0, round_keys + 4 * r);
      s1 = inv_round(s1, round_keys + 4 * r);
    }
    s0 = add_key(inv_last_round(s0, round_keys), chain.w);
    s1 = add_key(inv_last_round(s1, round_keys), c0.w);
    for (int c = 0; c < 4; c++) {
      store_le32(data + 4 * c, s0.w[c]);
      store_le32(data + 16 + 4 * c, s1.w[c]);
    }
    chain = c1;
  }
  if (block_count) {
    const Block c0 = load_block(data);
    const Block p = add_key(decrypt(c0, round_keys), chain.w);
    for (int c = 0; c < 4; c++) store_le32(data + 4 * c, p.w[c]);
    chain = c0;
  }
  for (int c = 0; c < 4; c++) store_le32(iv + 4 * c, chain.w[c]);
}
