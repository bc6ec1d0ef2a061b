#pragma once
#include <cstddef>
#include <cstdint>

#include "crypt/aes_key_schedule.h"

// AES-128 CBC decryption kernels behind archive_cipher.cpp, in place.
// round_keys are in the equivalent-inverse-cipher form
// (aes_to_decryption_keys); iv is the chaining value, advanced to the last
// ciphertext block.
void aes_cbc_decrypt_portable(const uint32_t round_keys[kAesRoundKeyWords], uint8_t iv[16], uint8_t* data,
                              size_t block_count);

// AES-NI; callers check cpu_features(). Built on x86 only.
void aes_cbc_decrypt_aesni(const uint32_t round_keys[kAesRoundKeyWords], uint8_t iv[16], uint8_t* data,
                           size_t block_count);
