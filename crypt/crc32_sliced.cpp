#include <bit>
#include <cstring>

#include "runtime/byte_order.h"
#include "crypt/crc32_kernels.h"
#include "crypt/crc32_tables.h"

namespace {

inline uint32_t step(const Crc32SliceTables& T, uint32_t crc, uint8_t byte) {
  return T[0][(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

}  // namespace

uint32_t crc32_update_bytewise(uint32_t crc, const uint8_t* data, size_t length) {
  const Crc32SliceTables& T = crc32_slice_tables();
  for (size_t i = 0; i < length; ++i) crc = step(T, crc, data[i]);
  return crc;
}

uint32_t crc32_update_sliced(uint32_t crc, const uint8_t* data, size_t length) {
  const Crc32SliceTables& T = crc32_slice_tables();
  // Only the first word of a round depends on the running value; the other
  // twelve look-ups are ready early, so each round costs about one look-up
  // plus a few XORs of latency. Sixteen bytes a round run about twice as fast
  // as eight (measured), for 8 KB more table.
  while (length >= 16) {
    const uint32_t w0 = load_le32(data) ^ crc;
    const uint32_t w1 = load_le32(data + 4);
    const uint32_t w2 = load_le32(data + 8);
    const uint32_t w3 = load_le32(data + 12);
    const uint32_t later =
        (T[11][w1 & 0xFF] ^ T[10][(w1 >> 8) & 0xFF] ^ T[9][(w1 >> 16) & 0xFF] ^ T[8][w1 >> 24]) ^
        (T[7][w2 & 0xFF] ^ T[6][(w2 >> 8) & 0xFF] ^ T[5][(w2 >> 16) & 0xFF] ^ T[4][w2 >> 24]) ^
        (T[3][w3 & 0xFF] ^ T[2][(w3 >> 8) & 0xFF] ^ T[1][(w3 >> 16) & 0xFF] ^ T[0][w3 >> 24]);
    crc =
        ((T[15][w0 & 0xFF] ^ T[14][(w0 >> 8) & 0xFF]) ^ (T[13][(w0 >> 16) & 0xFF] ^ T[12][w0 >> 24])) ^ later;
    data += 16;
    length -= 16;
  }
  while (length-- > 0) crc = step(T, crc, *data++);
  return crc;
}
