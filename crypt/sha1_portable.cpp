/*
 * Runs the SHA-1 compression function in plain C++. Each block's sixteen words are read
 * big-endian, and the 80 rounds go in four stages of twenty, each with its own boolean function
 * and constant. The working variables are then added into state, and with write_back set the
 * sixteen-word schedule ring is stored back into the block.
 */
#include "crypt/sha1_kernels.h"

#include "runtime/byte_order.h"

namespace {

inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// The schedule lives in sixteen words, each slot rewritten four times, so
// after round 79 slot k holds W[64 + k]: exactly what goes back into the
// caller's block.
inline uint32_t next_word(uint32_t* w, int t) {
  // The four slots hold W[t-3], W[t-8], W[t-14] and W[t-16]; at t = 16 they are slots 13, 8, 2 and
  // 0.
  uint32_t v = rotl(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
  w[t & 15] = v;
  return v;
}

}  // namespace

void sha1_compress_portable(uint32_t state[5], uint8_t* blocks, size_t block_count, bool write_back) {
  for (; block_count--; blocks += 64) {
    uint32_t w[16];
    for (int t = 0; t < 16; t++) w[t] = load_be32(blocks + 4 * t);

    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    auto round = [&](uint32_t f, uint32_t k, uint32_t wt) {
      uint32_t temp = rotl(a, 5) + f + e + k + wt;
      e = d;
      d = c;
      c = rotl(b, 30);
      b = a;
      a = temp;
    };
#pragma GCC unroll 16
    for (int t = 0; t < 16; t++) round((b & c) | (~b & d), 0x5A827999, w[t]);
#pragma GCC unroll 4
    for (int t = 16; t < 20; t++) round((b & c) | (~b & d), 0x5A827999, next_word(w, t));
#pragma GCC unroll 20
    for (int t = 20; t < 40; t++) round(b ^ c ^ d, 0x6ED9EBA1, next_word(w, t));
#pragma GCC unroll 20
    for (int t = 40; t < 60; t++) round((b & c) | (b & d) | (c & d), 0x8F1BBCDC, next_word(w, t));
#pragma GCC unroll 20
    for (int t = 60; t < 80; t++) round(b ^ c ^ d, 0xCA62C1D6, next_word(w, t));

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    if (write_back) {
      // Each word is stored low byte first, the order the header gives for the overwritten block.
      for (int k = 0; k < 16; k++) store_le32(blocks + 4 * k, w[k]);
    }
  }
}
