#pragma once
// Small helpers shared by the SHA-1, AES and key derivation tests.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "crypt/archive_cipher.h"
#include "crypt/sha1.h"

inline std::vector<uint8_t> from_hex(const std::string& hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

inline std::string to_hex(const uint8_t* data, size_t length) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < length; i++) {
    s += digits[data[i] >> 4];
    s += digits[data[i] & 15];
  }
  return s;
}
inline std::string to_hex(const std::vector<uint8_t>& v) { return to_hex(v.data(), v.size()); }

// The digest words as the standard 20-byte digest: each word big-endian.
inline std::string digest_hex(const uint32_t digest[5]) {
  uint8_t bytes[20];
  for (int k = 0; k < 5; k++) {
    for (int j = 0; j < 4; j++) bytes[4 * k + j] = static_cast<uint8_t>(digest[k] >> (24 - 8 * j));
  }
  return to_hex(bytes, 20);
}

inline std::vector<uint8_t> random_bytes(std::mt19937& rng, size_t length) {
  std::vector<uint8_t> v(length);
  for (uint8_t& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

// Runs a test body under the fast and the portable code alike; restores the
// default choice afterwards. Engines the processor lacks are skipped.
class ScopedSha1Engine {
 public:
  explicit ScopedSha1Engine(Sha1Engine e) : ok_(select_sha1_engine(e)) {}
  ~ScopedSha1Engine() {
    select_sha1_engine(Sha1Engine::kShaExtensions) || select_sha1_engine(Sha1Engine::kPortable);
  }
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

class ScopedAesEngine {
 public:
  explicit ScopedAesEngine(AesEngine e) : ok_(select_aes_engine(e)) {}
  ~ScopedAesEngine() { select_aes_engine(AesEngine::kAesNi) || select_aes_engine(AesEngine::kPortable); }
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

inline const char* engine_name(Sha1Engine e) {
  return e == Sha1Engine::kPortable ? "Portable" : "ShaExtensions";
}
inline const char* engine_name(AesEngine e) { return e == AesEngine::kPortable ? "Portable" : "AesNi"; }
