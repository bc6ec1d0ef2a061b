#include "crypt/key_derivation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "crypt/archive_cipher.h"
#include "crypt/key_cache.h"
#include "runtime/exit_status.h"
#include "tests/crypt/crypt_test_support.h"
#include "tests/crypt/sha1_reference_model.h"
#include "tests/support/test_hooks.h"

namespace {

const uint8_t kSalt[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
const uint8_t kOtherSalt[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x89};

std::string ascii_password(int length) {
  std::string s;
  for (int i = 0; i < length; i++) s += static_cast<char>('A' + (i * 7) % 26);
  return s;
}

// The hash input of an ASCII password: UTF-16 low byte first, then the salt.
std::vector<uint8_t> hash_input(const std::string& password, const uint8_t* salt) {
  std::vector<uint8_t> input;
  for (char ch : password) input.insert(input.end(), {static_cast<uint8_t>(ch), 0});
  if (salt) input.insert(input.end(), salt, salt + 8);
  return input;
}

std::string key_and_iv(const std::string& password, const uint8_t* salt, bool hash_flag) {
  uint8_t key[16], iv[16];
  compute_derived_key(password.c_str(), salt, hash_flag, key, iv);
  return to_hex(key, 16) + " " + to_hex(iv, 16);
}

bool all_zero(const void* p, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; i++) {
    if (b[i]) return false;
  }
  return true;
}

class KeyDerivation : public testing::Test {
 protected:
  void SetUp() override { forget_keys(); }
  void TearDown() override { forget_keys(); }
};

TEST_F(KeyDerivation, TheFlagMattersFromTheFirstInputThatCanBeHashedInPlace) {
  // A round can hash a block straight from the input only when the input is
  // longer than 64 bytes: 29 UTF-16 units with a salt, 33 without. Below
  // that both flag values give one key; from there on they part, and the
  // clear flag gives what the plain model of the in-place rule gives.
  struct Case {
    int units;
    bool with_salt;
    bool flags_agree;
  };
  const Case cases[] = {
      {28, true, true}, {29, true, false}, {32, false, true}, {33, false, false}, {45, true, false},
  };
  for (const Case& c : cases) {
    const std::string password = ascii_password(c.units);
    const uint8_t* salt = c.with_salt ? kSalt : nullptr;
    const std::string preserved = key_and_iv(password, salt, true);
    const std::string in_place = key_and_iv(password, salt, false);
    EXPECT_EQ(preserved == in_place, c.flags_agree) << c.units << " units, salt " << c.with_salt;

    uint8_t key[16], iv[16];
    model::derive(hash_input(password, salt), false, key, iv);
    EXPECT_EQ(in_place, to_hex(key, 16) + " " + to_hex(iv, 16)) << c.units << " units, salt " << c.with_salt;
  }
}

TEST_F(KeyDerivation, CacheKeepsTheFourMostRecentAndReplacesTheOldest) {
  ArchiveCipher cipher;
  const char* passwords[] = {"one", "two", "three", "four", "five"};
  for (const char* p : passwords) derive_key(cipher, kSalt, p, true, false);
  const KeyCache& cache = key_cache();
  EXPECT_STREQ(cache.entries[0].password, "five");
  EXPECT_STREQ(cache.entries[1].password, "two");
  EXPECT_STREQ(cache.entries[3].password, "four");
  EXPECT_EQ(cache.next_entry, 1u);

  // A hit stores nothing and gives what a fresh derivation gives.
  derive_key(cipher, kSalt, "three", true, false);
  EXPECT_EQ(cache.next_entry, 1u);
  ArchiveCipher fresh;
  uint8_t key[16], iv[16];
  compute_derived_key("three", kSalt, true, key, iv);
  cipher_init(fresh, key, iv);
  EXPECT_EQ(0, std::memcmp(cipher.round_keys, fresh.round_keys, sizeof(fresh.round_keys)));
  EXPECT_EQ(0, std::memcmp(cipher.iv, fresh.iv, 16));

  // The evicted first pair is derived anew and takes the oldest slot.
  derive_key(cipher, kSalt, "one", true, false);
  EXPECT_STREQ(cache.entries[1].password, "one");
  EXPECT_EQ(cache.next_entry, 2u);
}

TEST_F(KeyDerivation, FlagAndSaltAreOwnCacheEntries) {
  ArchiveCipher cipher;
  derive_key(cipher, kSalt, "pw", true, false);
  derive_key(cipher, kSalt, "pw", false, false);  // same key, separate entry
  derive_key(cipher, nullptr, "pw", true, false);
  derive_key(cipher, kOtherSalt, "pw", true, false);
  const KeyCache& cache = key_cache();
  EXPECT_EQ(cache.next_entry, 0u);
  EXPECT_EQ(0, std::memcmp(cache.entries[0].key, cache.entries[1].key, 16));
  EXPECT_EQ(cache.entries[1].hash_flag, 0);
  EXPECT_EQ(cache.entries[2].salt_present, 0);
  EXPECT_NE(0, std::memcmp(cache.entries[2].key, cache.entries[0].key, 16));
  EXPECT_NE(0, std::memcmp(cache.entries[3].key, cache.entries[0].key, 16));
}

TEST_F(KeyDerivation, EmptyPasswordOrSkipLeavesTheCipherAlone) {
  ArchiveCipher cipher;
  const std::vector<uint8_t> key = from_hex("000102030405060708090a0b0c0d0e0f");
  cipher_init(cipher, key.data(), key.data());
  uint8_t before[sizeof(cipher.round_keys) + 16];
  std::memcpy(before, cipher.round_keys, sizeof(cipher.round_keys));
  std::memcpy(before + sizeof(cipher.round_keys), cipher.iv, 16);

  derive_key(cipher, kSalt, "", true, false);
  derive_key(cipher, kSalt, "secret", true, true);
  EXPECT_EQ(0, std::memcmp(before, cipher.round_keys, sizeof(cipher.round_keys)));
  EXPECT_EQ(0, std::memcmp(before + sizeof(cipher.round_keys), cipher.iv, 16));
  EXPECT_EQ(key_cache().next_entry, 0u);
  EXPECT_EQ(key_cache().entries[0].password[0], 0);
}

TEST_F(KeyDerivation, SecretsAreWipedAtTheEndAndOnAFatalExit) {
  for (bool fatal : {false, true}) {
    ArchiveCipher cipher;
    derive_key(cipher, kSalt, "hunter2", true, false);
    ASSERT_FALSE(all_zero(&key_cache(), sizeof(KeyCache)));
    ASSERT_FALSE(all_zero(cipher.round_keys, sizeof(cipher.round_keys)));
    if (fatal) {
      // The harness turns the process end into an exception; the wipe must
      // already have happened by then.
      EXPECT_THROW(fatal_exit(kExitFatal), FatalExit);
    } else {
      forget_keys();
    }
    EXPECT_TRUE(all_zero(&key_cache(), sizeof(KeyCache))) << "fatal " << fatal;
    EXPECT_TRUE(all_zero(cipher.round_keys, sizeof(cipher.round_keys))) << "fatal " << fatal;
    EXPECT_TRUE(all_zero(cipher.iv, 16)) << "fatal " << fatal;
  }
}

}  // namespace
