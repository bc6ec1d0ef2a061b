#pragma once
#include <cstdint>

#include "crypt/aes_key_schedule.h"

// AES-128 in CBC mode, decryption only: the data path has one of these, the
// archive reader another for encrypted headers. The keys are secrets, so a
// cipher wipes them when it goes, and every live cipher is wiped by
// forget_keys() (crypt/key_cache.h) when the process ends, fatally or not.
struct ArchiveCipher {
  ArchiveCipher();
  ~ArchiveCipher();
  ArchiveCipher(const ArchiveCipher&) = delete;
  ArchiveCipher& operator=(const ArchiveCipher&) = delete;

  // Equivalent-inverse-cipher round keys (see aes_key_schedule.h).
  alignas(16) uint32_t round_keys[kAesRoundKeyWords] = {};
  uint8_t iv[16] = {};  // CBC chaining value, advanced by every cbc_decrypt

  // Links of the list of live ciphers that forget_keys() walks.
  ArchiveCipher* prev_live = nullptr;
  ArchiveCipher* next_live = nullptr;
};

// Sets the chaining value and expands key into decryption round keys.
void cipher_init(ArchiveCipher& cipher, const uint8_t key[16], const uint8_t iv[16]);

// One block through the inverse cipher, no chaining. in and out may be the
// same.
void decrypt_block(const ArchiveCipher& cipher, const uint8_t in[16], uint8_t out[16]);

// Decrypts length / 16 whole blocks of buffer in place and returns their
// byte count; a tail of fewer than 16 bytes is left as it is. Consecutive
// calls continue one chain. A null buffer or a length of 0 or less does
// nothing and returns 0.
int32_t cbc_decrypt(ArchiveCipher& cipher, uint8_t* buffer, int32_t length);

// Wipes the keys and iv of every live cipher (part of forget_keys()).
void wipe_live_ciphers();

// Which block code runs: AES-NI when the processor has it, else the table
// code. Both give identical results. Selecting AES-NI on a processor without
// it returns false and changes nothing.
enum class AesEngine { kPortable, kAesNi };
bool select_aes_engine(AesEngine engine);
AesEngine aes_engine();
