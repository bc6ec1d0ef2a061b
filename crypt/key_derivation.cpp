#include "crypt/key_derivation.h"

#include <cstring>

#include "crypt/archive_cipher.h"
#include "crypt/key_cache.h"
#include "crypt/secure_wipe.h"
#include "crypt/sha1.h"
#include "runtime/text_conversion.h"

namespace {

constexpr int kMaxPasswordUnits = 127;
constexpr uint32_t kRounds = 0x40000;
constexpr uint32_t kIvStep = kRounds / 16;

// Passwords come from 128-byte fields, but nothing stops a longer text; it
// is converted whole (up to this bound) and then cut to 127 units, which
// never splits a multibyte character the way cutting the bytes could.
constexpr int kConvertBytes = 1024;

// The hash input: the password's UTF-16 units low byte first, then the
// salt. Returns its length.
uint32_t build_hash_input(const char* password, const uint8_t* salt, uint8_t* input) {
  char narrow[kConvertBytes];
  char16_t wide[kConvertBytes];
  std::strncpy(narrow, password, sizeof(narrow) - 1);
  narrow[sizeof(narrow) - 1] = 0;
  int units = 0;
  if (ansi_to_wide(narrow, wide, kConvertBytes)) {
    while (units < kMaxPasswordUnits && wide[units]) units++;
  }
  // A text the code page cannot convert hashes as no units at all: the key
  // is wrong and the data's CRC check says so.
  wide_to_le_bytes(wide, input, units);
  uint32_t length = 2 * static_cast<uint32_t>(units);
  if (salt) {
    std::memcpy(input + length, salt, 8);
    length += 8;
  }
  secure_wipe(narrow, sizeof(narrow));
  secure_wipe(wide, sizeof(wide));
  return length;
}

}  // namespace

void compute_derived_key(const char* password, const uint8_t* salt, bool hash_flag, uint8_t key[16],
                         uint8_t iv[16]) {
  uint8_t input[2 * kMaxPasswordUnits + 8];
  const uint32_t length = build_hash_input(password, salt, input);

  Sha1Context context;
  sha1_init(context);
  uint32_t digest[5];
  for (uint32_t i = 0; i < kRounds; i++) {
    // With hash_flag clear this may rewrite blocks of input; the next round
    // hashes it as it then stands, which is what old archives were made with.
    sha1_update(context, input, length, hash_flag);
    uint8_t counter[3] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8),
                          static_cast<uint8_t>(i >> 16)};
    sha1_update(context, counter, 3, hash_flag);
    if (i % kIvStep == 0) {
      Sha1Context snapshot = context;
      sha1_final(snapshot, digest, hash_flag);
      iv[i / kIvStep] = static_cast<uint8_t>(digest[4]);
    }
  }
  sha1_final(context, digest, hash_flag);
  for (int k = 0; k < 4; k++) {
    for (int j = 0; j < 4; j++) key[4 * k + j] = static_cast<uint8_t>(digest[k] >> (8 * j));
  }

  secure_wipe(input, sizeof(input));
  secure_wipe(digest, sizeof(digest));
  wipe_stack_below();
}

void cached_derived_key(const char* password, const uint8_t* salt, bool hash_flag, uint8_t key[16],
                        uint8_t iv[16]) {
  if (find_cached_key(password, salt, hash_flag, key, iv)) return;
  compute_derived_key(password, salt, hash_flag, key, iv);
  store_cached_key(password, salt, hash_flag, key, iv);
}

void derive_key(ArchiveCipher& cipher, const uint8_t* salt, const char* password, bool hash_flag, bool skip) {
  if (!password || !password[0] || skip) return;
  uint8_t key[16], iv[16];
  cached_derived_key(password, salt, hash_flag, key, iv);
  cipher_init(cipher, key, iv);
  secure_wipe(key, sizeof(key));
  secure_wipe(iv, sizeof(iv));
  wipe_stack_below();
}
