#pragma once
#include <cstdint>

// AES-128 round keys: 11 keys of four column words (row 0 in the low byte),
// word 4r + c being column c of round key r. In memory they are the 176
// bytes of the FIPS-197 key expansion, in order.
constexpr int kAesRounds = 10;
constexpr int kAesRoundKeyWords = 4 * (kAesRounds + 1);

// The FIPS-197 key expansion (Nk = 4).
void aes_expand_key(const uint8_t key[16], uint32_t round_keys[kAesRoundKeyWords]);

// Turns an expanded key into the form of the equivalent inverse cipher:
// round keys 1..9 pass through InvMixColumns, 0 and 10 stay.
void aes_to_decryption_keys(uint32_t round_keys[kAesRoundKeyWords]);
