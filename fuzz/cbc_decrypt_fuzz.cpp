// Differential check of the two AES decryption paths: key, iv, a split
// point and data come from the input; the AES-NI path (when the processor
// has it) and the table path must leave the same bytes and the same chain.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "crypt/archive_cipher.h"

namespace {

std::vector<uint8_t> run(AesEngine engine, const uint8_t* key, const uint8_t* iv, const uint8_t* data,
                         size_t size, size_t split, uint8_t chain_out[16]) {
  select_aes_engine(engine);
  ArchiveCipher cipher;
  cipher_init(cipher, key, iv);
  std::vector<uint8_t> buffer(data, data + size);
  const int32_t first = cbc_decrypt(cipher, buffer.data(), static_cast<int32_t>(split));
  cbc_decrypt(cipher, buffer.data() + first, static_cast<int32_t>(size - first));
  std::memcpy(chain_out, cipher.iv, 16);
  return buffer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  if (size < 34) return 0;
  const uint8_t* key = input;
  const uint8_t* iv = input + 16;
  const size_t data_size = size - 34;
  const size_t split = data_size ? (size_t(input[32]) << 8 | input[33]) % (data_size + 1) : 0;
  const uint8_t* data = input + 34;

  uint8_t chain_table[16], chain_fast[16];
  const std::vector<uint8_t> table = run(AesEngine::kPortable, key, iv, data, data_size, split, chain_table);
  if (!select_aes_engine(AesEngine::kAesNi)) return 0;
  const std::vector<uint8_t> fast = run(AesEngine::kAesNi, key, iv, data, data_size, split, chain_fast);
  if (table != fast || std::memcmp(chain_table, chain_fast, 16) != 0) std::abort();
  return 0;
}
