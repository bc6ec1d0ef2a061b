/*
 * Drives AES-128 CBC decryption for ArchiveCipher objects. cipher_init expands the key into
 * decryption round keys, then cbc_decrypt and decrypt_block hand them to whichever kernel g_cbc
 * holds, chosen from kKernels on first use. Every constructed cipher is pushed onto the head of a
 * doubly linked list. The destructor unlinks it and wipe_live_ciphers walks it, so keys can be
 * wiped even when destructors do not run.
 */
#include "crypt/archive_cipher.h"

#include <cstring>

#include "crypt/aes_kernels.h"
#include "crypt/cpu_features.h"
#include "crypt/kernel_dispatch.h"
#include "crypt/key_cache.h"
#include "crypt/secure_wipe.h"
#include "runtime/fatal_hooks.h"

namespace {

// Head of the live list; the most recently constructed cipher comes first, linked by prev_live and
// next_live.
ArchiveCipher* g_live_ciphers = nullptr;

using AesCbcKernel = void (*)(const uint32_t*, uint8_t*, uint8_t*, size_t);

#if defined(__i386__) || defined(__x86_64__)
bool aesni_usable() {
  const CpuFeatures& f = cpu_features();
  return f.aesni && f.sse41;
}
#endif

// By AesEngine.
constexpr KernelChoice<AesCbcKernel> kKernels[] = {
    {aes_cbc_decrypt_portable, always_usable},
#if defined(__i386__) || defined(__x86_64__)
    {aes_cbc_decrypt_aesni, aesni_usable},
#endif
};

void resolve_and_decrypt(const uint32_t* round_keys, uint8_t* iv, uint8_t* data, size_t block_count);

// Starts out holding resolve_and_decrypt, so the first call through kernel() picks the engine,
// stores it, and decrypts in that same call.
constinit KernelDispatch g_cbc(kKernels, &resolve_and_decrypt);

void resolve_and_decrypt(const uint32_t* round_keys, uint8_t* iv, uint8_t* data, size_t block_count) {
  g_cbc.resolve()(round_keys, iv, data, block_count);
}

}  // namespace

bool select_aes_engine(AesEngine engine) { return g_cbc.select(static_cast<size_t>(engine)); }

AesEngine aes_engine() { return static_cast<AesEngine>(g_cbc.engine()); }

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
  // One block of CBC from a zero chaining value is the bare inverse cipher.
  uint8_t zero_chain[16] = {};
  // Copying first lets in and out be the same buffer; the kernel then works in place on out.
  std::memmove(out, in, 16);
  g_cbc.kernel()(cipher.round_keys, zero_chain, out, 1);
}

int32_t cbc_decrypt(ArchiveCipher& cipher, uint8_t* buffer, int32_t length) {
  if (!buffer || length <= 0) return 0;
  // Rounds down to whole blocks: a length of 37 gives 32, two blocks through the kernel, and the
  // 5-byte tail stays as it was.
  const int32_t whole = length & ~int32_t{15};
  if (whole) g_cbc.kernel()(cipher.round_keys, cipher.iv, buffer, static_cast<size_t>(whole) / 16);
  return whole;
}
