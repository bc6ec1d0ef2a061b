// CRC-32 throughput on one 256 MiB buffer: crc32_update (the dispatched
// path) and the portable slicing path against zlib's crc32. Best of a few
// rounds each, MB = 10^6 bytes.
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/bench_support.h"
#include "crypt/crc32.h"
#include "crypt/crc32_kernels.h"

namespace {

constexpr size_t kSize = size_t{256} << 20;
// The three contenders take turns round by round, so a busy spell on the
// machine hits all of them alike; each keeps its best round.
constexpr int kRounds = 7;

struct Contender {
  uint32_t (*run)(const uint8_t*, size_t);
  double best_mb_per_s = 0;
  uint32_t crc = 0;
};

void time_round(Contender& c, const std::vector<uint8_t>& data) {
  const auto start = std::chrono::steady_clock::now();
  c.crc = c.run(data.data(), data.size());
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const double rate = static_cast<double>(data.size()) / 1e6 / took.count();
  if (rate > c.best_mb_per_s) c.best_mb_per_s = rate;
}

}  // namespace

int main() {
  const std::vector<uint8_t> data = bench::pseudo_random_bytes(kSize);

  Contender ours{
      [](const uint8_t* p, size_t n) { return ~crc32_update(0xFFFFFFFFu, p, static_cast<uint32_t>(n)); }};
  Contender anchor{
      [](const uint8_t* p, size_t n) { return static_cast<uint32_t>(crc32(0, p, static_cast<uInt>(n))); }};
  Contender portable{[](const uint8_t* p, size_t n) { return ~crc32_update_sliced(0xFFFFFFFFu, p, n); }};
  for (int round = 0; round < kRounds; ++round) {
    time_round(ours, data);
    time_round(anchor, data);
    time_round(portable, data);
  }

  if (ours.crc != anchor.crc || portable.crc != anchor.crc) {
    std::printf("BENCH crc32 MISMATCH ours=%08x portable=%08x anchor=%08x\n", ours.crc, portable.crc,
                anchor.crc);
    return 1;
  }
  const double a = anchor.best_mb_per_s;
  bench::print_rate("crc32", ours.best_mb_per_s, a);
  bench::print_rate("crc32_portable", portable.best_mb_per_s, a);
  return 0;
}
