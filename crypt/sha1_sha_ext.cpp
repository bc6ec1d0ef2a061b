#include "crypt/sha1_kernels.h"

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>

#include <utility>

// 32-bit Windows only promises a 4-byte aligned stack; realign on entry so
// that spilled vector registers cannot fault.
#if defined(__i386__)
#define JAX_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3"), force_align_arg_pointer))
#else
#define JAX_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))
#endif
#define JAX_SHA_INLINE __attribute__((target("sha,sse4.1,ssse3"), always_inline)) inline

namespace {

// Message vectors hold four schedule words with the earliest in the top
// lane, the order sha1rnds4 wants. m[g % 4] carries the words of group g
// (W[4g]..W[4g+3]); after group g has used them, the later groups' words are
// advanced: W[t] = rotl1(W[t-3] ^ W[t-8] ^ W[t-14] ^ W[t-16]) split into
// sha1msg1 (t-16, t-14), a plain xor (t-8) and sha1msg2 (t-3, and the rotate).
struct Lanes {
  __m128i abcd;
  __m128i e;          // E plus the group's words, in the top lane
  __m128i abcd_prev;  // abcd before the current group: gives the next E
  __m128i m[4];
};

template <int G>
JAX_SHA_INLINE void group(Lanes& s) {
  constexpr int kCur = G % 4;
  if constexpr (G == 0) {
    s.e = _mm_add_epi32(s.e, s.m[0]);
  } else {
    s.e = _mm_sha1nexte_epu32(s.abcd_prev, s.m[kCur]);
  }
  s.abcd_prev = s.abcd;
  s.abcd = _mm_sha1rnds4_epu32(s.abcd, s.e, G / 5);
  if constexpr (G + 1 >= 4 && G + 1 <= 19) {
    s.m[(G + 1) % 4] = _mm_sha1msg2_epu32(s.m[(G + 1) % 4], s.m[kCur]);
  }
  if constexpr (G >= 1 && G + 3 <= 19) {
    s.m[(G + 3) % 4] = _mm_sha1msg1_epu32(s.m[(G + 3) % 4], s.m[kCur]);
  }
  if constexpr (G >= 2 && G + 2 <= 19) {
    s.m[(G + 2) % 4] = _mm_xor_si128(s.m[(G + 2) % 4], s.m[kCur]);
  }
}

template <int... G>
JAX_SHA_INLINE void all_groups(Lanes& s, std::integer_sequence<int, G...>) {
  (group<G>(s), ...);
}

}  // namespace

JAX_SHA_TARGET
void sha1_compress_sha_ext(uint32_t state[5], uint8_t* blocks, size_t block_count, bool write_back) {
  // Reverses the bytes of the whole vector: big-endian words, earliest on top.
  const __m128i byte_swap = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
  __m128i e = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);

  for (; block_count--; blocks += 64) {
    Lanes s;
    s.abcd = abcd;
    s.e = e;
    for (int k = 0; k < 4; k++) {
      s.m[k] =
          _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * k)), byte_swap);
    }
    all_groups(s, std::make_integer_sequence<int, 20>{});
    // E of the result is rotl30 of A before the last group, added to the old E.
    e = _mm_sha1nexte_epu32(s.abcd_prev, e);
    abcd = _mm_add_epi32(s.abcd, abcd);
    if (write_back) {
      // m[0..3] now hold W[64..79]; store them earliest first, as plain
      // little-endian words.
      for (int k = 0; k < 4; k++) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(blocks + 16 * k), _mm_shuffle_epi32(s.m[k], 0x1B));
      }
    }
  }

  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
  state[4] = static_cast<uint32_t>(_mm_extract_epi32(e, 3));
}

#endif
