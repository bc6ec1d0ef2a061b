#include "tools/jaxpack/block_encryption.h"

#include <exception>
#include <random>

#include "crypt/secure_wipe.h"

namespace jaxpack {

bool random_salt(std::array<uint8_t, kSaltSize>& salt) {
  try {
    // libstdc++ draws from getrandom() or /dev/urandom; it throws rather
    // than fall back to anything predictable.
    std::random_device source;
    for (size_t i = 0; i < salt.size(); i += 4) {
      const uint32_t word = source();
      for (size_t j = 0; j < 4 && i + j < salt.size(); j++)
        salt[i + j] = static_cast<uint8_t>(word >> (8 * j));
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

AesBlockEncryption::AesBlockEncryption(const std::string& password, bool headers, unsigned version)
    : password_(password), headers_(headers), version_(version) {}

AesBlockEncryption::~AesBlockEncryption() { secure_wipe(password_.data(), password_.size()); }

bool AesBlockEncryption::seal_header(const std::vector<uint8_t>& header, std::vector<uint8_t>& out) {
  if (!header_salt_ready_) {
    if (!random_salt(header_salt_)) return false;
    header_salt_ready_ = true;
  }
  // The reader picks the hash flag for headers from the main block's
  // encryption version, which the writer sets from version_.
  derive_encryption_key(header_encryptor_, header_salt_.data(), password_.c_str(), version_ >= 36);
  out.assign(header_salt_.begin(), header_salt_.end());
  out.insert(out.end(), header.begin(), header.end());
  out.resize(kSaltSize + encrypted_size(header.size()), 0);
  cbc_encrypt(header_encryptor_, out.data() + kSaltSize, static_cast<int32_t>(out.size() - kSaltSize));
  return true;
}

bool AesBlockEncryption::begin_data(uint8_t unpack_version, std::array<uint8_t, kSaltSize>& salt) {
  if (!random_salt(salt)) return false;
  derive_encryption_key(data_encryptor_, salt.data(), password_.c_str(), unpack_version >= 36);
  return true;
}

void AesBlockEncryption::encrypt_data(uint8_t* data, size_t size) {
  // cbc_encrypt takes 32-bit lengths; the writer's pieces are far smaller,
  // but a caller with a whole packed file in memory may not be.
  constexpr size_t kPiece = size_t{1} << 30;
  while (size > 0) {
    const size_t piece = size < kPiece ? size : kPiece;
    cbc_encrypt(data_encryptor_, data, static_cast<int32_t>(piece));
    data += piece;
    size -= piece;
  }
}

}  // namespace jaxpack
