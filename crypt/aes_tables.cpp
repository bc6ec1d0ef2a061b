#include "crypt/aes_tables.h"

namespace {

// Zero-filled storage (no room in the file), filled on first use.
AesTables g_tables;
bool g_built = false;

constexpr uint8_t rotl8(uint8_t x, int n) { return static_cast<uint8_t>((x << n) | (x >> (8 - n))); }

// Computed in place at run time: a table built by the compiler would be
// stored in the file.
void fill(AesTables& t) {
  using namespace aes_gf;
  // Multiplicative inverses from powers of the generator 3: if a = 3^k then
  // a^-1 = 3^(255-k); 0 maps to 0 as the S-box wants.
  uint8_t power[255], exponent[256] = {};
  uint8_t x = 1;
  for (int k = 0; k < 255; k++) {
    power[k] = x;
    exponent[x] = static_cast<uint8_t>(k);
    x = static_cast<uint8_t>(x ^ xtime(x));  // x * 3
  }
  for (int a = 0; a < 256; a++) {
    const uint8_t b = a ? power[(255 - exponent[a]) % 255] : 0;
    const uint8_t s = static_cast<uint8_t>(b ^ rotl8(b, 1) ^ rotl8(b, 2) ^ rotl8(b, 3) ^ rotl8(b, 4) ^ 0x63);
    t.sbox[a] = s;
    t.inv_sbox[s] = static_cast<uint8_t>(a);
  }
  for (int a = 0; a < 256; a++) {
    const uint8_t s = t.inv_sbox[a];
    const uint32_t word = column(mul(s, 0x0E), mul(s, 0x09), mul(s, 0x0D), mul(s, 0x0B));
    for (int r = 0; r < 4; r++) t.inv_round[r][a] = rotl32(word, 8 * r);
  }
  uint8_t rc = 1;
  for (int i = 0; i < 10; i++, rc = xtime(rc)) t.rcon[i] = rc;
}

}  // namespace

const AesTables& aes_tables() {
  if (!g_built) {
    fill(g_tables);
    g_built = true;
  }
  return g_tables;
}

void build_aes_tables() { aes_tables(); }
