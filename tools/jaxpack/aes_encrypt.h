#pragma once
#include <cstdint>

#include "crypt/aes_key_schedule.h"

// AES-128 CBC encryption for building encrypted archives. It lives with the
// archive builder because the self-extracting module only ever decrypts and
// should not carry (or link) an encryption path.
struct AesEncryptor {
  AesEncryptor() = default;
  AesEncryptor(const AesEncryptor&) = delete;
  AesEncryptor& operator=(const AesEncryptor&) = delete;
  ~AesEncryptor();

  uint32_t round_keys[kAesRoundKeyWords] = {};  // the plain FIPS-197 schedule
  uint8_t iv[16] = {};                          // advanced by every cbc_encrypt
};

void encryptor_init(AesEncryptor& encryptor, const uint8_t key[16], const uint8_t iv[16]);

// The same key and iv the module derives for password, salt (8 bytes or
// null) and hash_flag, through the same derivation and cache. hash_flag
// clear reproduces archives older than unpack version 36.
void derive_encryption_key(AesEncryptor& encryptor, const uint8_t* salt, const char* password,
                           bool hash_flag);

// One block through the forward cipher; in and out may be the same.
void encrypt_block(const AesEncryptor& encryptor, const uint8_t in[16], uint8_t out[16]);

// Encrypts length / 16 whole blocks in place and returns their byte count;
// callers pad their data to whole blocks first. Consecutive calls continue
// one chain.
int32_t cbc_encrypt(AesEncryptor& encryptor, uint8_t* buffer, int32_t length);
