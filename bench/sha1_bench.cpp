// SHA-1 throughput on one 64 MiB buffer (preserve_input set, one update)
// against OpenSSL's SHA1, for the dispatched and the portable code. Best of
// a few runs, MB = 10^6 bytes.
#include <openssl/sha.h>

#include "bench/bench_support.h"
#include "crypt/sha1.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {
constexpr size_t kSize = size_t{64} << 20;
constexpr int kRuns = 5;
}  // namespace

int main() {
  std::vector<uint8_t> data = bench::pseudo_random_bytes(kSize);
  uint8_t expected[20];
  uint32_t digest[5];
  auto ours_once = [&] {
    Sha1Context c;
    sha1_init(c);
    sha1_update(c, data.data(), static_cast<uint32_t>(data.size()), true);
    sha1_final(c, digest, true);
  };
  const double anchor =
      bench::mb_per_s(kSize, bench::best_seconds(kRuns, [&] { SHA1(data.data(), data.size(), expected); }));
  const double ours = bench::mb_per_s(kSize, bench::best_seconds(kRuns, ours_once));
  for (int k = 0; k < 20; k++) {
    if (expected[k] != static_cast<uint8_t>(digest[k / 4] >> (24 - 8 * (k % 4)))) {
      std::printf("BENCH sha1 MISMATCH\n");
      return 1;
    }
  }
  bench::print_rate("sha1", ours, anchor);
  if (select_sha1_engine(Sha1Engine::kPortable)) {
    bench::print_rate("sha1_portable", bench::mb_per_s(kSize, bench::best_seconds(kRuns, ours_once)), anchor);
  }
  return 0;
}
