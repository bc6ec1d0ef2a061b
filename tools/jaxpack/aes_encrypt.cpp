/*
 * Implements AES-128 encryption in CBC mode for the archive builder, using round tables built on
 * first use. encryptor_init or derive_encryption_key fills an AesEncryptor with an expanded key
 * schedule and an iv. cbc_encrypt XORs each 16-byte block with the iv, passes it through
 * encrypt_block, and keeps the ciphertext as the next iv, so successive calls continue one chain.
 * encrypt_block loads the block as four little-endian words and hands them to encrypt_words.
 */
#include "tools/jaxpack/aes_encrypt.h"

#include <cstring>

#include "crypt/aes_tables.h"
#include "runtime/byte_order.h"
#include "crypt/key_derivation.h"
#include "crypt/secure_wipe.h"

namespace {

// round[r][x]: what byte x of row r (after ShiftRows) contributes to its
// column through SubBytes and MixColumns, row 0 in the low byte.
struct ForwardTables {
  std::array<std::array<uint32_t, 256>, 4> round;
};

// Each S-box output s gives the column word (2s, s, s, 3s). Rotating that word by 8r bits gives
// the same contribution for a byte in row r, so one lookup per row does the work of SubBytes and
// MixColumns together.
ForwardTables make_forward_tables() {
  using namespace aes_gf;
  ForwardTables t{};
  const std::array<uint8_t, 256>& sbox = aes_tables().sbox;
  for (int x = 0; x < 256; x++) {
    const uint8_t s = sbox[x];
    const uint32_t word = column(mul(s, 2), s, s, mul(s, 3));
    for (int r = 0; r < 4; r++) t.round[r][x] = rotl32(word, 8 * r);
  }
  return t;
}

const ForwardTables& forward_tables() {
  // Built on the first call and shared afterwards; C++ makes this function-local static
  // initialization thread-safe.
  static const ForwardTables tables = make_forward_tables();
  return tables;
}

void encrypt_words(const uint32_t* rk, uint32_t s[4]) {
  // ShiftRows takes row r of output column c from input column c + r.
  const auto& t = forward_tables().round;
  const auto& box = aes_tables().sbox;
  for (int c = 0; c < 4; c++) s[c] ^= rk[c];
  for (int r = 1; r <= kAesRounds; r++) {
    uint32_t o[4];
    for (int c = 0; c < 4; c++) {
      const uint32_t b0 = s[c] & 0xFF, b1 = (s[(c + 1) & 3] >> 8) & 0xFF, b2 = (s[(c + 2) & 3] >> 16) & 0xFF,
                     b3 = s[(c + 3) & 3] >> 24;
      // The final round has no MixColumns, so it substitutes bytes through the S-box and packs
      // them with aes_gf::column instead of using the tables.
      if (r < kAesRounds) {
        o[c] = t[0][b0] ^ t[1][b1] ^ t[2][b2] ^ t[3][b3];
      } else {
        o[c] = aes_gf::column(box[b0], box[b1], box[b2], box[b3]);
      }
      o[c] ^= rk[4 * r + c];
    }
    std::memcpy(s, o, sizeof(o));
  }
}

}  // namespace

AesEncryptor::~AesEncryptor() {
  secure_wipe(round_keys, sizeof(round_keys));
  secure_wipe(iv, sizeof(iv));
}

void encryptor_init(AesEncryptor& encryptor, const uint8_t key[16], const uint8_t iv[16]) {
  aes_expand_key(key, encryptor.round_keys);
  std::memcpy(encryptor.iv, iv, 16);
}

void derive_encryption_key(AesEncryptor& encryptor, const uint8_t* salt, const char* password,
                           bool hash_flag) {
  uint8_t key[16], iv[16];
  cached_derived_key(password, salt, hash_flag, key, iv);
  encryptor_init(encryptor, key, iv);
  // The local copies are wiped once the encryptor holds the expanded key and the iv.
  secure_wipe(key, sizeof(key));
  secure_wipe(iv, sizeof(iv));
}

void encrypt_block(const AesEncryptor& encryptor, const uint8_t in[16], uint8_t out[16]) {
  uint32_t s[4] = {load_le32(in), load_le32(in + 4), load_le32(in + 8), load_le32(in + 12)};
  encrypt_words(encryptor.round_keys, s);
  for (int c = 0; c < 4; c++) store_le32(out + 4 * c, s[c]);
}

int32_t cbc_encrypt(AesEncryptor& encryptor, uint8_t* buffer, int32_t length) {
  if (!buffer || length <= 0) return 0;
  // Only whole blocks are encrypted. For example, a length of 40 gives whole = 32, so the last 8
  // bytes stay untouched and 32 is returned.
  const int32_t whole = length & ~int32_t{15};
  for (int32_t at = 0; at < whole; at += 16) {
    uint8_t* block = buffer + at;
    for (int i = 0; i < 16; i++) block[i] ^= encryptor.iv[i];
    encrypt_block(encryptor, block, block);
    std::memcpy(encryptor.iv, block, 16);
  }
  return whole;
}
