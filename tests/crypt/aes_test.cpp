/*
 * Tests the AES-128 tables, the key expansion and ArchiveCipher's CBC decryption. Table corners
 * and round keys are compared with FIPS-197 values. Single blocks and the SP 800-38A CBC vector
 * are decrypted once per engine parameter, and an engine the processor lacks is skipped. The CBC
 * tests check that the chaining value in cipher.iv carries a message across calls, that a trailing
 * partial block is left as it was and shows up as a short return, and that empty, negative, short
 * or null input changes nothing. A last test compares the two engines on random data cut into
 * random pieces.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "crypt/aes_key_schedule.h"
#include "crypt/aes_tables.h"
#include "crypt/archive_cipher.h"
#include "tests/crypt/crypt_test_support.h"

namespace {

// Takes key and IV as hex strings, so the test vectors can be written as they are published.
void init(ArchiveCipher& cipher, const std::string& key_hex, const std::string& iv_hex) {
  const std::vector<uint8_t> key = from_hex(key_hex), iv = from_hex(iv_hex);
  cipher_init(cipher, key.data(), iv.data());
}

TEST(AesTables, FipsSboxCorners) {
  EXPECT_EQ(aes_tables().sbox[0x00], 0x63);
  EXPECT_EQ(aes_tables().sbox[0x53], 0xED);  // the worked example of FIPS-197 5.1.1
  EXPECT_EQ(aes_tables().inv_sbox[0x63], 0x00);
  // rcon[9] is the tenth round constant, the one used by the last round of AES-128 key expansion.
  EXPECT_EQ(aes_tables().rcon[9], 0x36);
}

TEST(AesKeySchedule, Fips197ExpansionExample) {
  // FIPS-197 A.1: the first and the last round key of the worked example.
  const std::vector<uint8_t> key = from_hex("2b7e151628aed2a6abf7158809cf4f3c");
  uint32_t rk[kAesRoundKeyWords];
  aes_expand_key(key.data(), rk);
  // The round keys are read as bytes. Offset 16 is the second round key and offset 160 is the
  // eleventh and last; AES-128 has 176 bytes in all.
  EXPECT_EQ(to_hex(reinterpret_cast<uint8_t*>(rk) + 16, 16), "a0fafe1788542cb123a339392a6c7605");
  EXPECT_EQ(to_hex(reinterpret_cast<uint8_t*>(rk) + 160, 16), "d014f9a8c9ee2589e13f0cc8b6630ca6");
}

class AesEngineTest : public testing::TestWithParam<AesEngine> {
 protected:
  void SetUp() override {
    // engine_ is a member initialiser, so it is built before SetUp runs and ok() already reports
    // whether the selection worked.
    if (!engine_.ok()) GTEST_SKIP() << "processor lacks " << engine_name(GetParam());
  }
  ScopedAesEngine engine_{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Engines, AesEngineTest, testing::Values(AesEngine::kPortable, AesEngine::kAesNi),
                         [](const auto& info) { return std::string(engine_name(info.param)); });

TEST_P(AesEngineTest, Fips197Blocks) {
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  };
  const Case cases[] = {
      {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
       "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
       "3925841d02dc09fbdc118597196a0b32"},
  };
  for (const Case& c : cases) {
    ArchiveCipher cipher;
    // With a zero IV, the decrypted block equals the raw FIPS output whether or not decrypt_block
    // XORs it with the IV.
    init(cipher, c.key, "00000000000000000000000000000000");
    std::vector<uint8_t> block = from_hex(c.cipher);
    uint8_t out[16];
    decrypt_block(cipher, block.data(), out);
    EXPECT_EQ(to_hex(out, 16), c.plain);
    // The output may alias the input; this call decrypts the block in place.
    decrypt_block(cipher, block.data(), block.data());  // in place
    EXPECT_EQ(to_hex(block), c.plain);
  }
}

// NIST SP 800-38A F.2.2, CBC-AES128 decryption.
const char* const kCbcKey = "2b7e151628aed2a6abf7158809cf4f3c";
const char* const kCbcIv = "000102030405060708090a0b0c0d0e0f";
const char* const kCbcCipher =
    "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
    "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7";
const char* const kCbcPlain =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";

TEST_P(AesEngineTest, CbcVectorInOneCallAndInPieces) {
  // Each split adds up to the 64-byte vector. Together they place call boundaries after one, two
  // and three blocks, so the chaining value must carry across each of them.
  const std::vector<size_t> splits[] = {{64}, {16, 16, 16, 16}, {32, 16, 16}, {48, 16}};
  for (const std::vector<size_t>& split : splits) {
    ArchiveCipher cipher;
    init(cipher, kCbcKey, kCbcIv);
    std::vector<uint8_t> data = from_hex(kCbcCipher);
    size_t done = 0;
    for (size_t n : split) {
      EXPECT_EQ(cbc_decrypt(cipher, data.data() + done, static_cast<int32_t>(n)), static_cast<int32_t>(n));
      done += n;
    }
    EXPECT_EQ(to_hex(data), kCbcPlain) << split.size() << " calls";
    // The chain ends on the last ciphertext block.
    EXPECT_EQ(to_hex(cipher.iv, 16), std::string(kCbcCipher).substr(96));
  }
}

TEST_P(AesEngineTest, PartialBlockIsLeftAndTheChainContinues) {
  ArchiveCipher cipher;
  init(cipher, kCbcKey, kCbcIv);
  std::vector<uint8_t> data = from_hex(kCbcCipher);
  // 40 bytes is two whole blocks plus eight bytes of the third.
  data.resize(40);
  const std::vector<uint8_t> tail(data.begin() + 32, data.end());
  // Only the two whole blocks are decrypted and counted. The eight-byte tail stays ciphertext, as
  // the memcmp below checks.
  EXPECT_EQ(cbc_decrypt(cipher, data.data(), 40), 32);
  EXPECT_EQ(to_hex(data.data(), 32), std::string(kCbcPlain).substr(0, 64));
  EXPECT_EQ(0, std::memcmp(data.data() + 32, tail.data(), 8));

  // The next call starts from the third ciphertext block.
  std::vector<uint8_t> rest = from_hex(std::string(kCbcCipher).substr(64));
  // After the short call the chaining value is the second ciphertext block. So blocks three and
  // four, decrypted from a fresh buffer, give the second half of the plaintext; substr(64) skips
  // 64 hex digits, which is 32 bytes.
  EXPECT_EQ(cbc_decrypt(cipher, rest.data(), 32), 32);
  EXPECT_EQ(to_hex(rest), std::string(kCbcPlain).substr(64));
}

TEST_P(AesEngineTest, NothingToDecrypt) {
  ArchiveCipher cipher;
  init(cipher, kCbcKey, kCbcIv);
  uint8_t data[16] = {1, 2, 3};
  const std::vector<uint8_t> before(data, data + 16);
  // Zero, negative and shorter-than-one-block lengths all return 0. So does a null buffer with a
  // positive length. None of these cases alters the data or moves cipher.iv.
  for (int32_t length : {0, -16, 15}) EXPECT_EQ(cbc_decrypt(cipher, data, length), 0) << length;
  EXPECT_EQ(cbc_decrypt(cipher, nullptr, 32), 0);
  EXPECT_EQ(to_hex(data, 16), to_hex(before));
  EXPECT_EQ(to_hex(cipher.iv, 16), kCbcIv);
}

TEST(AesEngines, AgreeOnRandomData) {
  // Lengths around the eight-block stride of the fast code and its tail, in
  // pieces, so that both the wide loop and the single blocks are compared.
  {
    // The probe lives only inside this block. The whole test is skipped unless AES-NI can be
    // selected.
    ScopedAesEngine probe(AesEngine::kAesNi);
    if (!probe.ok()) GTEST_SKIP() << "processor lacks AES-NI";
  }
  std::mt19937 rng(5);
  for (int round = 0; round < 300; round++) {
    const std::vector<uint8_t> key = random_bytes(rng, 16), iv = random_bytes(rng, 16);
    const std::vector<uint8_t> message = random_bytes(rng, rng() % 600);
    std::vector<int32_t> cuts;
    for (size_t done = 0; done < message.size();) {
      // A piece is 0 to 19 whole blocks, and one time in four it also gets a 0–15 byte tail; the
      // last piece is clipped to what remains. Example: 3 blocks plus a tail of 5 gives 53 bytes.
      const size_t n =
          std::min<size_t>(16 * (rng() % 20) + (rng() % 4 == 0 ? rng() % 16 : 0), message.size() - done);
      cuts.push_back(static_cast<int32_t>(n));
      done += n;
    }
    std::vector<uint8_t> results[2];
    int e = 0;
    for (AesEngine engine : {AesEngine::kPortable, AesEngine::kAesNi}) {
      ScopedAesEngine use(engine);
      ArchiveCipher cipher;
      cipher_init(cipher, key.data(), iv.data());
      std::vector<uint8_t> data = message;
      size_t done = 0;
      for (int32_t n : cuts) {
        // What a caller does with a short return: the tail is re-read later.
        done += cbc_decrypt(cipher, data.data() + done, n);
      }
      results[e++] = data;
    }
    // Comparing hex strings makes a failing round print its bytes in readable form.
    ASSERT_EQ(to_hex(results[0]), to_hex(results[1])) << "round " << round;
  }
}

}  // namespace
