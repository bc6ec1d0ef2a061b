#pragma once
#include <array>
#include <cstdint>

// AES tables over GF(2^8) with the reduction polynomial 0x11B (FIPS-197),
// computed by the compiler: nothing is built at run time and nothing
// writable holds them. The generators are constexpr so that other users
// (the archive builder's encryption tables) derive theirs the same way.
namespace aes_gf {

constexpr uint8_t xtime(uint8_t a) { return static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0)); }

constexpr uint8_t mul(uint8_t a, uint8_t b) {
  uint8_t product = 0;
  for (; b; b >>= 1, a = xtime(a)) {
    if (b & 1) product ^= a;
  }
  return product;
}

// Multiplicative inverses from powers of the generator 3: if a = 3^k then
// a^-1 = 3^(255-k). Cheap enough for any compiler's constexpr step budget;
// 0 maps to 0 as the S-box wants.
constexpr std::array<uint8_t, 256> make_inverses() {
  std::array<uint8_t, 256> power{}, log{};
  uint8_t x = 1;
  for (int k = 0; k < 255; k++) {
    power[k] = x;
    log[x] = static_cast<uint8_t>(k);
    x = static_cast<uint8_t>(x ^ xtime(x));  // x * 3
  }
  std::array<uint8_t, 256> inv{};
  for (int a = 1; a < 256; a++) inv[a] = power[(255 - log[a]) % 255];
  return inv;
}

constexpr uint8_t rotl8(uint8_t x, int n) { return static_cast<uint8_t>((x << n) | (x >> (8 - n))); }

constexpr std::array<uint8_t, 256> make_sbox() {
  const std::array<uint8_t, 256> inverse = make_inverses();
  std::array<uint8_t, 256> box{};
  for (int x = 0; x < 256; x++) {
    const uint8_t b = inverse[x];
    box[x] = static_cast<uint8_t>(b ^ rotl8(b, 1) ^ rotl8(b, 2) ^ rotl8(b, 3) ^ rotl8(b, 4) ^ 0x63);
  }
  return box;
}

constexpr std::array<uint8_t, 256> invert_permutation(const std::array<uint8_t, 256>& box) {
  std::array<uint8_t, 256> inv{};
  for (int x = 0; x < 256; x++) inv[box[x]] = static_cast<uint8_t>(x);
  return inv;
}

constexpr uint32_t rotl32(uint32_t x, int n) { return n ? (x << n) | (x >> (32 - n)) : x; }

// A column of four bytes as a word, row 0 in the low byte, so that a 16-byte
// block loads as four little-endian column words.
constexpr uint32_t column(uint8_t r0, uint8_t r1, uint8_t r2, uint8_t r3) {
  return uint32_t(r0) | uint32_t(r1) << 8 | uint32_t(r2) << 16 | uint32_t(r3) << 24;
}

}  // namespace aes_gf

struct AesTables {
  std::array<uint8_t, 256> sbox;
  std::array<uint8_t, 256> inv_sbox;
  // inv_round[r][x]: what byte x of row r (after InvShiftRows) contributes to
  // its column through InvSubBytes and InvMixColumns.
  std::array<std::array<uint32_t, 256>, 4> inv_round;
  std::array<uint8_t, 10> rcon;
};

constexpr AesTables make_aes_tables() {
  using namespace aes_gf;
  AesTables t{};
  t.sbox = make_sbox();
  t.inv_sbox = invert_permutation(t.sbox);
  for (int x = 0; x < 256; x++) {
    const uint8_t s = t.inv_sbox[x];
    const uint32_t word = column(mul(s, 0x0E), mul(s, 0x09), mul(s, 0x0D), mul(s, 0x0B));
    for (int r = 0; r < 4; r++) t.inv_round[r][x] = rotl32(word, 8 * r);
  }
  uint8_t rc = 1;
  for (int i = 0; i < 10; i++, rc = xtime(rc)) t.rcon[i] = rc;
  return t;
}

extern const AesTables aes_tables;

// The tables are compile-time constants; this exists so that callers may
// ask for them before their first key setup, and does nothing.
void build_aes_tables();
