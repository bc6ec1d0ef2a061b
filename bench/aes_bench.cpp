// AES-128-CBC decryption of one 64 MiB buffer in place: cbc_decrypt with
// AES-NI (when present) and with the portable tables, against OpenSSL's EVP
// decryption of the same buffer. Best of a few runs (thread CPU time), MB = 10^6 bytes.
#include <openssl/evp.h>

#include "bench/bench_support.h"
#include "crypt/archive_cipher.h"

namespace {

constexpr size_t kSize = size_t{64} << 20;
constexpr int kRuns = 5;
const uint8_t kKey[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                          0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
const uint8_t kIv[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

template <typename Fn>
double best_mb_per_s(Fn fn) {
  return bench::mb_per_s(kSize, bench::best_seconds(kRuns, fn));
}

}  // namespace

int main() {
  const std::vector<uint8_t> original = bench::pseudo_random_bytes(kSize);
  std::vector<uint8_t> data = original, check = original;

  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  auto openssl_once = [&](std::vector<uint8_t>& buffer) {
    int out = 0;
    EVP_DecryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, kKey, kIv);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_DecryptUpdate(ctx, buffer.data(), &out, buffer.data(), static_cast<int>(buffer.size()));
  };
  auto ours_once = [&](std::vector<uint8_t>& buffer) {
    ArchiveCipher cipher;
    cipher_init(cipher, kKey, kIv);
    cbc_decrypt(cipher, buffer.data(), static_cast<int32_t>(buffer.size()));
  };

  // Same plaintext from both before timing anything.
  openssl_once(check);
  ours_once(data);
  if (data != check) {
    std::printf("BENCH aes_cbc_decrypt MISMATCH\n");
    return 1;
  }
  const double anchor = best_mb_per_s([&] { openssl_once(data); });
  const double ours = best_mb_per_s([&] { ours_once(data); });
  bench::print_rate("aes_cbc_decrypt", ours, anchor);

  select_aes_engine(AesEngine::kPortable);
  data = original;
  ours_once(data);
  if (data != check) {
    std::printf("BENCH aes_cbc_decrypt_portable MISMATCH\n");
    return 1;
  }
  const double portable = best_mb_per_s([&] { ours_once(data); });
  bench::print_rate("aes_cbc_decrypt_portable", portable, anchor);
  EVP_CIPHER_CTX_free(ctx);
  return 0;
}
