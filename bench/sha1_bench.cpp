// SHA-1 throughput on one 64 MiB buffer (preserve_input set, one update)
// against OpenSSL's SHA1, for the dispatched and the portable code. Best of
// a few runs, MB = 10^6 bytes.
#include <openssl/sha.h>

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "crypt/sha1.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

// Thread CPU time: the machine is shared, and wall time would charge us for
// whatever else runs.
double cpu_seconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr size_t kSize = size_t{64} << 20;
constexpr int kRuns = 5;

template <typename Fn>
double best_mb_per_s(Fn fn) {
  double best = 0;
  for (int run = 0; run < kRuns; ++run) {
    const double start = cpu_seconds();
    fn();
    const double rate = static_cast<double>(kSize) / 1e6 / (cpu_seconds() - start);
    if (rate > best) best = rate;
  }
  return best;
}

}  // namespace

int main() {
  std::vector<uint8_t> data(kSize);
  uint32_t s = 0x9E3779B9u;
  for (uint8_t& b : data) {
    s = s * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(s >> 24);
  }
  uint8_t expected[20];
  uint32_t digest[5];
  auto ours_once = [&] {
    Sha1Context c;
    sha1_init(c);
    sha1_update(c, data.data(), static_cast<uint32_t>(data.size()), true);
    sha1_final(c, digest, true);
  };
  const double anchor = best_mb_per_s([&] { SHA1(data.data(), data.size(), expected); });
  const double ours = best_mb_per_s(ours_once);
  for (int k = 0; k < 20; k++) {
    if (expected[k] != static_cast<uint8_t>(digest[k / 4] >> (24 - 8 * (k % 4)))) {
      std::printf("BENCH sha1 MISMATCH\n");
      return 1;
    }
  }
  std::printf("BENCH sha1 ours=%.2f anchor=%.2f ratio=%.2f\n", ours, anchor, ours / anchor);
  if (select_sha1_engine(Sha1Engine::kPortable)) {
    const double portable = best_mb_per_s(ours_once);
    std::printf("BENCH sha1_portable ours=%.2f anchor=%.2f ratio=%.2f\n", portable, anchor, portable / anchor);
  }
  return 0;
}
