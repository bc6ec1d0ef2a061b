#include <bit>
#include <cstring>

#include "crypt/crc32_kernels.h"
#include "crypt/crc32_tables.h"

namespace {

const Crc32SliceTables& T = kCrc32SliceTables;

inline uint32_t step(uint32_t crc, uint8_t byte) { return T[0][(crc ^ byte) & 0xFF] ^ (crc >> 8); }

// Little-endian word load; memcpy keeps unaligned addresses legal and
// compiles to a single move on x86.
inline uint32_t load_le32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}

}  // namespace

uint32_t crc32_update_bytewise(uint32_t crc, const uint8_t* data, size_t length) {
  for (size_t i = 0; i < length; ++i) crc = step(crc, data[i]);
  return crc;
}

uint32_t crc32_update_sliced(uint32_t crc, const uint8_t* data, size_t length) {
  // The eight look-ups of one round depend only on the loaded words, not on
  // each other, so they overlap in the pipeline; only the final XOR carries
  // from round to round.
  while (length >= 8) {
    const uint32_t lo = load_le32(data) ^ crc;
    const uint32_t hi = load_le32(data + 4);
    crc = T[7][lo & 0xFF] ^ T[6][(lo >> 8) & 0xFF] ^ T[5][(lo >> 16) & 0xFF] ^ T[4][lo >> 24] ^
          T[3][hi & 0xFF] ^ T[2][(hi >> 8) & 0xFF] ^ T[1][(hi >> 16) & 0xFF] ^ T[0][hi >> 24];
    data += 8;
    length -= 8;
  }
  while (length-- > 0) crc = step(crc, *data++);
  return crc;
}
