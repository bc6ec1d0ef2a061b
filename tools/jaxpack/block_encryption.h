#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/jaxpack/aes_encrypt.h"
#include "tools/jaxpack/archive_writer.h"

namespace jaxpack {

// Fresh salt from the operating system's random source. False when the
// source fails: an archive must never be encrypted under a guessable salt.
bool random_salt(std::array<uint8_t, kSaltSize>& salt);

// AES-128 CBC encryption of file data and, optionally, of every header after
// the main block, under one password, with the key derivation the reader
// uses for the given encryption version (29 to 36; 36 or more hashes with
// the input preserved).
class AesBlockEncryption : public BlockEncryption {
 public:
  AesBlockEncryption(const std::string& password, bool headers, unsigned version);
  ~AesBlockEncryption() override;
  AesBlockEncryption(const AesBlockEncryption&) = delete;
  AesBlockEncryption& operator=(const AesBlockEncryption&) = delete;

  bool encrypts_headers() const override { return headers_; }
  bool encrypts_data() const override { return true; }
  uint8_t stored_unpack_version() const override { return version_ >= 36 ? 36 : 29; }
  bool seal_header(const std::vector<uint8_t>& header, std::vector<uint8_t>& out) override;
  bool begin_data(uint8_t unpack_version, std::array<uint8_t, kSaltSize>& salt) override;
  void encrypt_data(uint8_t* data, size_t size) override;

 private:
  std::string password_;
  bool headers_;
  unsigned version_;
  // Every header carries a salt of its own on disk; one value per archive
  // lets the reader (and this writer) answer all but the first derivation
  // from the key cache.
  std::array<uint8_t, kSaltSize> header_salt_{};
  bool header_salt_ready_ = false;
  // Apart, as a block's header is sealed between the start of its data
  // key and its data.
  AesEncryptor header_encryptor_;
  AesEncryptor data_encryptor_;
};

}  // namespace jaxpack
