// CRC-32 throughput on one 256 MiB buffer: crc32_update (the dispatched
// path) and the portable slicing path against zlib's crc32. Best of a few
// runs each, MB = 10^6 bytes.
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "crypt/crc32.h"
#include "crypt/crc32_kernels.h"

namespace {

constexpr size_t kSize = size_t{256} << 20;
constexpr int kRuns = 5;

template <typename Fn>
double best_mb_per_s(const std::vector<uint8_t>& data, uint32_t& result, Fn fn) {
  double best = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    result = fn(data.data(), data.size());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const double rate = static_cast<double>(data.size()) / 1e6 / took.count();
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

  uint32_t ours_crc = 0, anchor_crc = 0, portable_crc = 0;
  const double ours = best_mb_per_s(data, ours_crc, [](const uint8_t* p, size_t n) {
    return ~crc32_update(0xFFFFFFFFu, p, static_cast<uint32_t>(n));
  });
  const double anchor = best_mb_per_s(data, anchor_crc, [](const uint8_t* p, size_t n) {
    return static_cast<uint32_t>(crc32(0, p, static_cast<uInt>(n)));
  });
  const double portable = best_mb_per_s(data, portable_crc, [](const uint8_t* p, size_t n) {
    return ~crc32_update_sliced(0xFFFFFFFFu, p, n);
  });

  if (ours_crc != anchor_crc || portable_crc != anchor_crc) {
    std::printf("BENCH crc32 MISMATCH ours=%08x portable=%08x anchor=%08x\n", ours_crc, portable_crc, anchor_crc);
    return 1;
  }
  std::printf("BENCH crc32 ours=%.2f anchor=%.2f ratio=%.2f\n", ours, anchor, ours / anchor);
  std::printf("BENCH crc32_portable ours=%.2f anchor=%.2f ratio=%.2f\n", portable, anchor, portable / anchor);
  return 0;
}
