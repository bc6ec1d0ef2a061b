#pragma once
#include <cstdint>

struct ArchiveCipher;

// Key and iv of AES-128 from a password and an optional 8-byte salt: the
// password as UTF-16 (low byte first, at most 127 units, no terminator)
// followed by the salt is hashed 262,144 times, each time followed by the
// three low bytes of the round number, all in one SHA-1 stream. Every
// 16,384th round a copy of the running hash gives one iv byte (the low byte
// of H4); the final hash gives the key (H0..H3, each low byte first).
// hash_flag is handed to SHA-1 as preserve_input: archives older than
// unpack version 36 were made with it clear, so their hash input is
// overwritten in place as the rounds go and passwords of 29 units or more
// (33 without a salt) give keys of their own.
//
// password is narrow text in the ANSI code page; salt is 8 bytes or null.
void compute_derived_key(const char* password, const uint8_t* salt, bool hash_flag, uint8_t key[16],
                         uint8_t iv[16]);

// compute_derived_key through the key cache: a recent password, salt and
// flag combination costs nothing.
void cached_derived_key(const char* password, const uint8_t* salt, bool hash_flag, uint8_t key[16],
                        uint8_t iv[16]);

// Sets cipher up for decryption with the key and iv of password and salt.
// An empty password or skip (data of unpack versions below 29, which used
// another scheme) leaves the cipher as it was.
void derive_key(ArchiveCipher& cipher, const uint8_t* salt, const char* password, bool hash_flag, bool skip);
