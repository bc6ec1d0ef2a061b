#pragma once
#include <cstdint>

// The four most recent key derivations, so that an archive with many
// encrypted files or headers pays for each password and salt once. Entries
// hold passwords and keys: forget_keys() wipes them (and every live cipher)
// at the end of the process, and the fatal exit calls it through its
// wipe_secrets hook.
struct KeyCacheEntry {
  uint8_t key[16];
  uint8_t iv[16];
  char password[128];  // empty: never used, never matches
  uint8_t salt_present;
  uint8_t salt[8];
  uint8_t hash_flag;  // the preserve_input value the key was derived with
};

struct KeyCache {
  KeyCacheEntry entries[4];
  uint32_t next_entry;  // the oldest entry, replaced by the next store
};

KeyCache& key_cache();

// Looks through the entries in order; on a match copies its key and iv out.
// salt is 8 bytes or null. A password of more than 127 bytes never matches,
// since entries keep at most 127.
bool find_cached_key(const char* password, const uint8_t* salt, bool hash_flag, uint8_t key[16],
                     uint8_t iv[16]);

// Overwrites the oldest entry.
void store_cached_key(const char* password, const uint8_t* salt, bool hash_flag, const uint8_t key[16],
                      const uint8_t iv[16]);

// Wipes every cache entry and the keys of every live ArchiveCipher. The
// shell calls it at the normal end of the process; fatal_exit calls it
// through FatalHooks::wipe_secrets.
void forget_keys();
