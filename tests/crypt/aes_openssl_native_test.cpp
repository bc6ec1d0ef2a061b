/*
 * Checks the archive's CBC decryption against the openssl command-line tool. Random keys, IVs and
 * ciphertexts of several lengths go through `openssl enc` with padding turned off. Each AES engine
 * that ScopedAesEngine can select on this processor must then produce exactly the same bytes;
 * engines it cannot select are skipped.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "crypt/archive_cipher.h"
#include "tests/crypt/crypt_test_support.h"
#include "tests/crypt/python_reference.h"

namespace {

// Writes the data to a scratch file, runs openssl on it and reads the output back. A nonzero exit
// status gives an empty vector, which the caller's size assertion then reports.
std::vector<uint8_t> openssl_cbc_decrypt(const std::vector<uint8_t>& key, const std::vector<uint8_t>& iv,
                                         const std::vector<uint8_t>& data) {
  const std::string in = scratch_path("aes_openssl_in.bin"), out = scratch_path("aes_openssl_out.bin");
  std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
  const std::string command = "openssl enc -d -aes-128-cbc -nopad -K " + to_hex(key) + " -iv " + to_hex(iv) +
                              " -in '" + in + "' -out '" + out + "'";
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream f(out, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

TEST(AesAgainstOpenssl, RandomKeysIvsAndData) {
  std::mt19937 rng(99);
  // Every length is a whole number of 16-byte blocks, as -nopad requires. The last one, 65616
  // bytes, runs five blocks past 64 KiB.
  const size_t lengths[] = {16, 48, 128, 144, 4096, 65536 + 80};
  for (size_t length : lengths) {
    const std::vector<uint8_t> key = random_bytes(rng, 16), iv = random_bytes(rng, 16);
    const std::vector<uint8_t> data = random_bytes(rng, length);
    const std::vector<uint8_t> expected = openssl_cbc_decrypt(key, iv, data);
    ASSERT_EQ(expected.size(), length) << "openssl enc failed";
    for (AesEngine engine : {AesEngine::kPortable, AesEngine::kAesNi}) {
      ScopedAesEngine use(engine);
      if (!use.ok()) continue;
      ArchiveCipher cipher;
      cipher_init(cipher, key.data(), iv.data());
      std::vector<uint8_t> ours = data;
      ASSERT_EQ(cbc_decrypt(cipher, ours.data(), static_cast<int32_t>(length)), static_cast<int32_t>(length));
      EXPECT_EQ(ours, expected) << engine_name(engine) << " length " << length;
    }
  }
}

}  // namespace
