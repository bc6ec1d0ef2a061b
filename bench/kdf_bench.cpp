// One key derivation (a 10-character password with a salt, the cache
// bypassed) against OpenSSL's SHA-1 hashing the same byte stream in the same
// calls: the 28-byte input and the 3 counter bytes, 262,144 times, with the
// same 16 intermediate digests. Best of a few runs (thread CPU time), in milliseconds.
#include <openssl/sha.h>

#include <cstring>

#include "bench/bench_support.h"
#include "crypt/key_derivation.h"
#include "crypt/sha1.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

constexpr int kRuns = 7;
const char kPassword[] = "Ksw9-pq2Lz";
const uint8_t kSalt[8] = {0x5a, 0x17, 0xc3, 0x08, 0x99, 0x42, 0xee, 0x01};

template <typename Fn>
double best_ms(Fn fn) {
  return bench::best_seconds(kRuns, fn) * 1e3;
}

void openssl_stream(uint8_t key[16], uint8_t iv[16]) {
  uint8_t input[28];
  for (int i = 0; i < 10; i++) input[2 * i] = static_cast<uint8_t>(kPassword[i]), input[2 * i + 1] = 0;
  std::memcpy(input + 20, kSalt, 8);
  SHA_CTX c;
  SHA1_Init(&c);
  uint8_t digest[20];
  for (uint32_t i = 0; i < 0x40000; i++) {
    SHA1_Update(&c, input, sizeof(input));
    const uint8_t counter[3] = {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16)};
    SHA1_Update(&c, counter, 3);
    if (i % 0x4000 == 0) {
      SHA_CTX copy = c;
      SHA1_Final(digest, &copy);
      iv[i / 0x4000] = digest[19];
    }
  }
  SHA1_Final(digest, &c);
  for (int k = 0; k < 16; k++) key[k] = digest[(k & ~3) + 3 - (k & 3)];
}

}  // namespace

int main() {
  uint8_t key[16], iv[16], anchor_key[16], anchor_iv[16];
  const double anchor = best_ms([&] { openssl_stream(anchor_key, anchor_iv); });
  const double ours = best_ms([&] { compute_derived_key(kPassword, kSalt, true, key, iv); });
  if (std::memcmp(key, anchor_key, 16) || std::memcmp(iv, anchor_iv, 16)) {
    std::printf("BENCH kdf MISMATCH\n");
    return 1;
  }
  bench::print_time("kdf", ours, anchor);

  if (select_sha1_engine(Sha1Engine::kPortable)) {
    const double portable = best_ms([&] { compute_derived_key(kPassword, kSalt, true, key, iv); });
    bench::print_time("kdf_portable", portable, anchor);
  }
  return 0;
}
