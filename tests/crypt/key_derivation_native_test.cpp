#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypt/key_derivation.h"
#include "tests/crypt/crypt_test_support.h"
#include "tests/crypt/python_reference.h"

namespace {

TEST(KeyDerivationAgainstHashlib, PasswordsAndSalts) {
  // Only cases the in-place rule cannot touch: the flag set, or a hash input
  // of at most 64 bytes. Texts are UTF-8, the ANSI code page on Linux.
  struct Case {
    std::string password;
    bool with_salt;
    bool hash_flag;
  };
  const std::string long_text(200, 'x');
  const Case cases[] = {
      {"a", false, false},
      {"password", true, true},
      {"0123456789", true, false},
      {"p\xC3\xA4sswo\xCC\x88rd \xE2\x82\xAC", true, true},  // non-ASCII: ä, o + combining diaeresis, €
      {"smile \xF0\x9F\x98\x80", false, true},               // a surrogate pair
      {std::string(28, 'k'), true, false},                   // 64 bytes with the salt
      {std::string(32, 'n'), false, false},                  // 64 bytes without
      {std::string(127, 'm'), true, true},
      {long_text, true, true},  // cut to its first 127 units
  };
  const uint8_t salt[8] = {0xde, 0xad, 0xbe, 0xef, 0x01, 0x23, 0x45, 0x67};
  std::vector<std::string> requests;
  for (const Case& c : cases) {
    requests.push_back(to_hex(reinterpret_cast<const uint8_t*>(c.password.data()), c.password.size()) + " " +
                       (c.with_salt ? to_hex(salt, 8) : "-"));
  }
  const std::vector<std::string> expected = run_hashlib_reference("kdf", requests);
  ASSERT_EQ(expected.size(), requests.size()) << "python3 hashlib_reference.py failed";
  for (size_t i = 0; i < requests.size(); i++) {
    uint8_t key[16], iv[16];
    compute_derived_key(cases[i].password.c_str(), cases[i].with_salt ? salt : nullptr, cases[i].hash_flag,
                        key, iv);
    EXPECT_EQ(to_hex(key, 16) + " " + to_hex(iv, 16), expected[i]) << "case " << i;
  }
}

}  // namespace
