#pragma once
// A deliberately plain model of the hash as stored archives need it: the
// whole 80-word schedule of a block, and the update rule that hashes whole
// blocks straight from the caller's buffer and, unless asked to preserve
// it, leaves W[64]..W[79] there. Written apart from the product code so the
// tests can compare the two.
#include <cstdint>
#include <cstring>
#include <array>
#include <vector>

namespace model {

inline uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// W[0..79] of one 64-byte block.
inline std::array<uint32_t, 80> schedule(const uint8_t* block) {
  std::array<uint32_t, 80> w{};
  for (int t = 0; t < 16; t++) {
    w[t] = uint32_t(block[4 * t]) << 24 | uint32_t(block[4 * t + 1]) << 16 | uint32_t(block[4 * t + 2]) << 8 |
           block[4 * t + 3];
  }
  for (int t = 16; t < 80; t++) w[t] = rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
  return w;
}

// What a block looks like after being hashed in place.
inline void overwrite_with_tail(uint8_t* block) {
  const std::array<uint32_t, 80> w = schedule(block);
  for (int k = 0; k < 16; k++) {
    for (int j = 0; j < 4; j++) block[4 * k + j] = static_cast<uint8_t>(w[64 + k] >> (8 * j));
  }
}

struct Hash {
  uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  uint64_t bytes = 0;
  uint8_t pending[64] = {};

  void compress(const uint8_t* block) {
    const std::array<uint32_t, 80> w = schedule(block);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int t = 0; t < 80; t++) {
      uint32_t f, k;
      if (t < 20)
        f = (b & c) | (~b & d), k = 0x5A827999;
      else if (t < 40)
        f = b ^ c ^ d, k = 0x6ED9EBA1;
      else if (t < 60)
        f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
      else
        f = b ^ c ^ d, k = 0xCA62C1D6;
      const uint32_t temp = rotl(a, 5) + f + e + k + w[t];
      e = d, d = c, c = rotl(b, 30), b = a, a = temp;
    }
    h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
  }

  void update(uint8_t* data, size_t length, bool preserve_input) {
    size_t fill = bytes % 64, j = 0;
    bytes += length;
    if (fill + length >= 64) {
      std::memcpy(pending + fill, data, 64 - fill);
      compress(pending);
      for (j = 64 - fill; j + 63 < length; j += 64) {
        compress(data + j);
        if (!preserve_input) overwrite_with_tail(data + j);
      }
      fill = 0;
    }
    std::memcpy(pending + fill, data + j, length - j);
  }

  void final(uint32_t digest[5]) {
    const uint64_t bits = bytes * 8;
    uint8_t one = 0x80, zero = 0;
    update(&one, 1, true);
    while (bytes % 64 != 56) update(&zero, 1, true);
    uint8_t length[8];
    for (int k = 0; k < 8; k++) length[k] = static_cast<uint8_t>(bits >> (56 - 8 * k));
    update(length, 8, true);
    std::memcpy(digest, h, sizeof(h));
  }
};

// The key derivation written out from its description, over the model hash.
inline void derive(const std::vector<uint8_t>& input_bytes, bool hash_flag, uint8_t key[16], uint8_t iv[16]) {
  std::vector<uint8_t> input = input_bytes;
  Hash hash;
  uint32_t digest[5];
  for (uint32_t i = 0; i < 0x40000; i++) {
    hash.update(input.data(), input.size(), hash_flag);
    uint8_t counter[3] = {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16)};
    hash.update(counter, 3, hash_flag);
    if (i % 0x4000 == 0) {
      Hash copy = hash;
      copy.final(digest);
      iv[i / 0x4000] = static_cast<uint8_t>(digest[4]);
    }
  }
  hash.final(digest);
  for (int k = 0; k < 4; k++) {
    for (int j = 0; j < 4; j++) key[4 * k + j] = static_cast<uint8_t>(digest[k] >> (8 * j));
  }
}

}  // namespace model
