#include "crypt/aes_kernels.h"

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>

// 32-bit Windows only promises a 4-byte aligned stack; realign on entry so
// that spilled vector registers cannot fault.
#if defined(__i386__)
#define JAX_AES_TARGET __attribute__((target("aes,sse4.1"), force_align_arg_pointer))
#else
#define JAX_AES_TARGET __attribute__((target("aes,sse4.1")))
#endif

// The round keys are the same bytes the table code uses: aesdec expects the
// equivalent-inverse-cipher keys, which is the form they are kept in.

JAX_AES_TARGET
void aes_cbc_decrypt_aesni(const uint32_t round_keys[kAesRoundKeyWords], uint8_t iv[16], uint8_t* data,
                           size_t block_count) {
  const __m128i* kp = reinterpret_cast<const __m128i*>(round_keys);
  __m128i k[kAesRounds + 1];
  for (int r = 0; r <= kAesRounds; r++) k[r] = _mm_loadu_si128(kp + r);
  __m128i chain = _mm_loadu_si128(reinterpret_cast<const __m128i*>(iv));
  __m128i* p = reinterpret_cast<__m128i*>(data);

  // Eight blocks in flight hide the latency of aesdec; all eight
  // ciphertexts are read before any plaintext is stored, so in-place is safe.
  constexpr int kWay = 8;
  for (; block_count >= kWay; block_count -= kWay, p += kWay) {
    __m128i c[kWay], s[kWay];
    for (int i = 0; i < kWay; i++) {
      c[i] = _mm_loadu_si128(p + i);
      s[i] = _mm_xor_si128(c[i], k[kAesRounds]);
    }
    for (int r = kAesRounds - 1; r >= 1; r--) {
      for (int i = 0; i < kWay; i++) s[i] = _mm_aesdec_si128(s[i], k[r]);
    }
    for (int i = 0; i < kWay; i++) s[i] = _mm_aesdeclast_si128(s[i], k[0]);
    _mm_storeu_si128(p, _mm_xor_si128(s[0], chain));
    for (int i = 1; i < kWay; i++) _mm_storeu_si128(p + i, _mm_xor_si128(s[i], c[i - 1]));
    chain = c[kWay - 1];
  }
  for (; block_count; block_count--, p++) {
    const __m128i c = _mm_loadu_si128(p);
    __m128i s = _mm_xor_si128(c, k[kAesRounds]);
    for (int r = kAesRounds - 1; r >= 1; r--) s = _mm_aesdec_si128(s, k[r]);
    _mm_storeu_si128(p, _mm_xor_si128(_mm_aesdeclast_si128(s, k[0]), chain));
    chain = c;
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(iv), chain);
}

#endif
