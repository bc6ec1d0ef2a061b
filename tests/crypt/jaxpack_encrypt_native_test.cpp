// The archive builder's encryption: known answers, and what it encrypts the
// module decrypts, with the key both derive from one password.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "crypt/archive_cipher.h"
#include "crypt/key_cache.h"
#include "crypt/key_derivation.h"
#include "tests/crypt/crypt_test_support.h"
#include "tools/jaxpack/aes_encrypt.h"

namespace {

TEST(JaxpackEncryption, Fips197AndCbcVectors) {
  struct Case {
    const char* key;
    const char* iv;
    const char* plain;
    const char* cipher;
  };
  const Case cases[] = {
      // FIPS-197 C.1 and Appendix B (one block, zero iv).
      {"000102030405060708090a0b0c0d0e0f", "00000000000000000000000000000000",
       "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"2b7e151628aed2a6abf7158809cf4f3c", "00000000000000000000000000000000",
       "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
      // NIST SP 800-38A F.2.1, CBC-AES128 encryption.
      {"2b7e151628aed2a6abf7158809cf4f3c", "000102030405060708090a0b0c0d0e0f",
       "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
       "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710",
       "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
       "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
  };
  for (const Case& c : cases) {
    AesEncryptor encryptor;
    const std::vector<uint8_t> key = from_hex(c.key), iv = from_hex(c.iv);
    encryptor_init(encryptor, key.data(), iv.data());
    std::vector<uint8_t> data = from_hex(c.plain);
    // In two calls: the chain carries over.
    const int32_t first = 16;
    EXPECT_EQ(cbc_encrypt(encryptor, data.data(), first), first);
    const int32_t rest = static_cast<int32_t>(data.size()) - first;
    EXPECT_EQ(cbc_encrypt(encryptor, data.data() + first, rest), rest);
    EXPECT_EQ(to_hex(data), c.cipher);
  }
}

TEST(JaxpackEncryption, ModuleDecryptsWhatTheBuilderEncrypts) {
  std::mt19937 rng(17);
  const uint8_t salt[8] = {9, 8, 7, 6, 5, 4, 3, 2};
  for (bool hash_flag : {true, false}) {
    const std::vector<uint8_t> plain = random_bytes(rng, 16 * 300 + 5);
    std::vector<uint8_t> data = plain;
    AesEncryptor encryptor;
    derive_encryption_key(encryptor, salt, "a password of some length, 41 characters", hash_flag);
    EXPECT_EQ(cbc_encrypt(encryptor, data.data(), static_cast<int32_t>(data.size())), 16 * 300);
    EXPECT_NE(data, plain);

    forget_keys();  // the module side derives on its own
    ArchiveCipher cipher;
    derive_key(cipher, salt, "a password of some length, 41 characters", hash_flag, false);
    EXPECT_EQ(cbc_decrypt(cipher, data.data(), static_cast<int32_t>(data.size())), 16 * 300);
    EXPECT_EQ(data, plain) << "hash_flag " << hash_flag;
  }
  forget_keys();
}

}  // namespace
