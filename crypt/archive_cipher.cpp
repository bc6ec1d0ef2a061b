#include "crypt/archive_cipher.h"

#include <cstring>

#include "crypt/aes_kernels.h"
#include "crypt/cpu_features.h"
#include "crypt/key_cache.h"
#include "crypt/secure_wipe.h"
#include "runtime/fatal_hooks.h"

namespace {

ArchiveCipher* g_live_ciphers = nullptr;

bool have_aesni() {
#if defined(__i386__) || defined(__x86_64__)
  const CpuFeatures& f = cpu_features();
  return f.aesni && f.sse41;
#else
  return false;
#endif
}

struct AesKernels {
  void (*block)(const uint32_t*, const uint8_t*, uint8_t*);
  void (*cbc)(const uint32_t*, uint8_t*, uint8_t*, size_t);
};

AesKernels kernels_for(AesEngine engine) {
#if defined(__i386__) || defined(__x86_64__)
  if (engine == AesEngine::kAesNi) return {aes_decrypt_block_aesni, aes_cbc_decrypt_aesni};
#endif
  return {aes_decrypt_block_portable, aes_cbc_decrypt_portable};
}

bool g_selected = false;
AesEngine g_engine = AesEngine::kPortable;
// Chosen on first use (kernels()); empty until then, so that nothing runs
// before the program's entry.
AesKernels g_kernels{};

const AesKernels& kernels() {
  if (!g_selected) select_aes_engine(have_aesni() ? AesEngine::kAesNi : AesEngine::kPortable);
  return g_kernels;
}

}  // namespace

bool select_aes_engine(AesEngine engine) {
  if (engine == AesEngine::kAesNi && !have_aesni()) return false;
  g_engine = engine;
  g_kernels = kernels_for(engine);
  g_selected = true;
  return true;
}

AesEngine aes_engine() {
  kernels();
  return g_engine;
}

ArchiveCipher::ArchiveCipher() {
  next_live = g_live_ciphers;
  if (g_live_ciphers) g_live_ciphers->prev_live = this;
  g_live_ciphers = this;
  // A fatal exit skips destructors; this is how it still reaches the keys.
  fatal_hooks().wipe_secrets = forget_keys;
}

ArchiveCipher::~ArchiveCipher() {
  if (prev_live)
    prev_live->next_live = next_live;
  else
    g_live_ciphers = next_live;
  if (next_live) next_live->prev_live = prev_live;
  secure_wipe(round_keys, sizeof(round_keys));
  secure_wipe(iv, sizeof(iv));
}

void wipe_live_ciphers() {
  for (ArchiveCipher* c = g_live_ciphers; c; c = c->next_live) {
    secure_wipe(c->round_keys, sizeof(c->round_keys));
    secure_wipe(c->iv, sizeof(c->iv));
  }
}

void cipher_init(ArchiveCipher& cipher, const uint8_t key[16], const uint8_t iv[16]) {
  std::memcpy(cipher.iv, iv, 16);
  aes_expand_key(key, cipher.round_keys);
  aes_to_decryption_keys(cipher.round_keys);
}

void decrypt_block(const ArchiveCipher& cipher, const uint8_t in[16], uint8_t out[16]) {
  kernels().block(cipher.round_keys, in, out);
}

int32_t cbc_decrypt(ArchiveCipher& cipher, uint8_t* buffer, int32_t length) {
  if (!buffer || length <= 0) return 0;
  const int32_t whole = length & ~int32_t{15};
  if (whole) kernels().cbc(cipher.round_keys, cipher.iv, buffer, static_cast<size_t>(whole) / 16);
  return whole;
}
