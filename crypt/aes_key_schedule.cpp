#include "crypt/aes_key_schedule.h"

#include "crypt/aes_tables.h"
#include "runtime/byte_order.h"

namespace {

inline uint32_t sub_word(const AesTables& tables, uint32_t w) {
  const auto& s = tables.sbox;
  return aes_gf::column(s[w & 0xFF], s[(w >> 8) & 0xFF], s[(w >> 16) & 0xFF], s[w >> 24]);
}

}  // namespace

void aes_expand_key(const uint8_t key[16], uint32_t round_keys[kAesRoundKeyWords]) {
  const AesTables& tables = aes_tables();
  for (int i = 0; i < 4; i++) round_keys[i] = load_le32(key + 4 * i);
  for (int i = 4; i < kAesRoundKeyWords; i++) {
    uint32_t temp = round_keys[i - 1];
    if (i % 4 == 0) {
      // RotWord moves row 1 into row 0: with row 0 in the low byte that is a
      // rotation to the right.
      temp = sub_word(tables, (temp >> 8) | (temp << 24)) ^ tables.rcon[i / 4 - 1];
    }
    round_keys[i] = round_keys[i - 4] ^ temp;
  }
}

void aes_to_decryption_keys(uint32_t round_keys[kAesRoundKeyWords]) {
  // inv_round includes InvSubBytes; passing each byte through the S-box
  // first leaves InvMixColumns alone.
  const AesTables& tables = aes_tables();
  const auto& s = tables.sbox;
  const auto& t = tables.inv_round;
  for (int i = 4; i < 4 * kAesRounds; i++) {
    const uint32_t w = round_keys[i];
    round_keys[i] =
        t[0][s[w & 0xFF]] ^ t[1][s[(w >> 8) & 0xFF]] ^ t[2][s[(w >> 16) & 0xFF]] ^ t[3][s[w >> 24]];
  }
}
