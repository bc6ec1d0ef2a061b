// CRC-32 by carry-less multiplication (PCLMULQDQ).
//
// The CRC of a message is M(x)·x^32 mod P(x). A 128-bit stretch X of the
// message with n more bits behind it contributes X·x^(n+32) mod P, and any
// Y ≡ X·x^k (mod P) placed k bits further on contributes the same. So the
// data is run through 128-bit accumulators that are repeatedly "folded"
// forward onto the next block: split X into its two 64-bit halves and
// multiply each by a 32-bit constant x^e mod P. The products are at most 96
// bits wide, so the accumulator never grows, and there is no reduction until
// the very end, where the last accumulator goes through the table path.
//
// Bit order: the CRC is reflected, so the first byte's lowest bit is the
// highest power of x. A 64x64 carry-less product of reflected values comes
// out as the reflected 128-bit product shifted by one place (one x too
// many), which fold_constant absorbs.

#include "crypt/crc32_kernels.h"

#if defined(__i386__) || defined(__x86_64__)

#include <immintrin.h>

#include "crypt/cpu_features.h"

namespace {

// x^n mod P in the reflected 32-bit form (bit i is the power x^(31-i)).
constexpr uint32_t x_power_mod(unsigned n) {
  uint32_t v = 0x80000000u;  // x^0
  while (n-- > 0) v = (v & 1) ? (v >> 1) ^ 0xEDB88320u : v >> 1;
  return v;
}

// The multiplier k for which clmul(a, k) ≡ a·x^e (mod P) when a is a
// reflected 64-bit half of an accumulator. The product carries one extra x,
// and k, held in the low 32 bits of a reflected 64-bit lane, stands for the
// polynomial times x^32: together x^33 that the exponent gives back.
constexpr uint64_t fold_constant(unsigned e) { return x_power_mod(e - 33); }

// The first half of an accumulator (low lane, earlier bytes) sits 64 bits
// before the second, so it is moved 64 bits further.
constexpr uint64_t kFold512First = fold_constant(512 + 64);
constexpr uint64_t kFold512Second = fold_constant(512);
constexpr uint64_t kFold128First = fold_constant(128 + 64);
constexpr uint64_t kFold128Second = fold_constant(128);

constexpr size_t kLanes = 4;
constexpr size_t kStride = 16 * kLanes;

}  // namespace

// Win32 only promises 4-byte stack alignment to callees on i686, while the
// compiler keeps SSE spills in 16-byte slots; realign on entry there.
#if defined(__i386__)
#define JAX_CLMUL_ENTRY __attribute__((target("pclmul,sse4.1"), force_align_arg_pointer))
#else
#define JAX_CLMUL_ENTRY __attribute__((target("pclmul,sse4.1")))
#endif
#define JAX_CLMUL_INLINE __attribute__((target("pclmul,sse4.1"), always_inline)) inline

namespace {

JAX_CLMUL_INLINE __m128i load(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// acc·x^(distance) + next, with the distance given by the constant pair.
JAX_CLMUL_INLINE __m128i fold(__m128i acc, __m128i constants, __m128i next) {
  const __m128i first = _mm_clmulepi64_si128(acc, constants, 0x00);
  const __m128i second = _mm_clmulepi64_si128(acc, constants, 0x11);
  return _mm_xor_si128(_mm_xor_si128(first, second), next);
}

}  // namespace

bool crc32_clmul_usable() {
  const CpuFeatures& f = cpu_features();
  return f.pclmul && f.sse41;
}

JAX_CLMUL_ENTRY uint32_t crc32_update_clmul(uint32_t crc, const uint8_t* data, size_t length) {
  if (length < kStride) return crc32_update_sliced(crc, data, length);

  // The running value enters as if XORed into the first four message bytes,
  // which is what a table step does with each byte.
  __m128i a0 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i a1 = load(data + 16);
  __m128i a2 = load(data + 32);
  __m128i a3 = load(data + 48);
  data += kStride;
  length -= kStride;

  // Four independent lanes hide the multiplier's latency.
  const __m128i by512 =
      _mm_set_epi64x(static_cast<long long>(kFold512Second), static_cast<long long>(kFold512First));
  while (length >= kStride) {
    a0 = fold(a0, by512, load(data));
    a1 = fold(a1, by512, load(data + 16));
    a2 = fold(a2, by512, load(data + 32));
    a3 = fold(a3, by512, load(data + 48));
    data += kStride;
    length -= kStride;
  }

  const __m128i by128 =
      _mm_set_epi64x(static_cast<long long>(kFold128Second), static_cast<long long>(kFold128First));
  __m128i acc = fold(a0, by128, a1);
  acc = fold(acc, by128, a2);
  acc = fold(acc, by128, a3);
  while (length >= 16) {
    acc = fold(acc, by128, load(data));
    data += 16;
    length -= 16;
  }

  // The accumulator is message bytes like any others; their CRC from a zero
  // start is X·x^32 mod P, the state after everything folded so far.
  uint8_t last[16];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(last), acc);
  crc = crc32_update_sliced(0, last, sizeof last);
  return crc32_update_sliced(crc, data, length);
}

#else  // no carry-less multiply on this architecture

bool crc32_clmul_usable() { return false; }

uint32_t crc32_update_clmul(uint32_t crc, const uint8_t* data, size_t length) {
  return crc32_update_sliced(crc, data, length);
}

#endif
