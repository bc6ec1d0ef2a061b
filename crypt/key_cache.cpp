/*
 * Keeps the four most recent password-to-key derivations in a ring. store_cached_key overwrites
 * the entry next_entry points to and advances it modulo 4, find_cached_key scans all four, and
 * forget_keys wipes the whole cache and then every live cipher.
 */
#include "crypt/key_cache.h"

#include <cstring>

#include "crypt/archive_cipher.h"
#include "crypt/secure_wipe.h"
#include "runtime/fatal_hooks.h"

namespace {
KeyCache g_key_cache;
}  // namespace

KeyCache& key_cache() { return g_key_cache; }

bool find_cached_key(const char* password, const uint8_t* salt, bool hash_flag, uint8_t key[16],
                     uint8_t iv[16]) {
  for (const KeyCacheEntry& e : g_key_cache.entries) {
    if (std::strncmp(e.password, password, sizeof(e.password)) != 0) continue;
    if (e.salt_present != (salt != nullptr)) continue;
    if (salt && std::memcmp(e.salt, salt, sizeof(e.salt)) != 0) continue;
    if (e.hash_flag != static_cast<uint8_t>(hash_flag)) continue;
    // An entry with an empty password never matches, so the zeroed cache and wiped entries return
    // nothing.
    if (!e.password[0]) continue;
    std::memcpy(key, e.key, 16);
    std::memcpy(iv, e.iv, 16);
    return true;
  }
  return false;
}

void store_cached_key(const char* password, const uint8_t* salt, bool hash_flag, const uint8_t key[16],
                      const uint8_t iv[16]) {
  KeyCacheEntry& e = g_key_cache.entries[g_key_cache.next_entry];
  // Wiping first leaves the rest of password zero, so the at most 127 bytes strncpy copies stay
  // terminated.
  secure_wipe(&e, sizeof(e));
  std::strncpy(e.password, password, sizeof(e.password) - 1);
  e.salt_present = salt != nullptr;
  if (salt) std::memcpy(e.salt, salt, sizeof(e.salt));
  e.hash_flag = hash_flag;
  std::memcpy(e.key, key, 16);
  std::memcpy(e.iv, iv, 16);
  g_key_cache.next_entry = (g_key_cache.next_entry + 1) % 4;
  // A fatal exit skips every destructor; this is how it still reaches us.
  fatal_hooks().wipe_secrets = forget_keys;
}

void forget_keys() {
  secure_wipe(&g_key_cache, sizeof(g_key_cache));
  wipe_live_ciphers();
}
