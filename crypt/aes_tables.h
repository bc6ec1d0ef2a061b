#pragma once
#include <array>
#include <cstdint>

// Arithmetic in GF(2^8) with the reduction polynomial 0x11B (FIPS-197),
// shared with the archive builder's encryption tables.
namespace aes_gf {

constexpr uint8_t xtime(uint8_t a) { return static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0)); }

constexpr uint8_t mul(uint8_t a, uint8_t b) {
  uint8_t product = 0;
  for (; b; b >>= 1, a = xtime(a)) {
    if (b & 1) product ^= a;
  }
  return product;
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

// The process's tables, computed by the first call (4.6 KB that the
// module's file does not carry).
const AesTables& aes_tables();

// Computes the tables now, so that later key setups find them ready;
// further calls change nothing. The first aes_tables() does it too.
void build_aes_tables();
