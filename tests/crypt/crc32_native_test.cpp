/*
 * Compares the CRC-32 routines with zlib's crc32 over random data. Three routines are checked on
 * one buffer starting at a random offset of 0 to 63: the public crc32_update, the
 * carry-less-multiply kernel when the processor supports it, and the sliced kernel. crc32_update
 * is then run again over the same bytes fed in random chunks. Lengths go up to just over 2 MiB
 * inside a 3 MiB buffer.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "crypt/crc32.h"
#include "crypt/crc32_kernels.h"

namespace {

// zlib takes and returns the inverted value; ours leaves inversion to the
// caller, so ~ours(~z) must equal zlib's.
uint32_t zlib_crc(uint32_t crc, const uint8_t* data, size_t length) {
  return static_cast<uint32_t>(::crc32(crc, data, static_cast<uInt>(length)));
}

TEST(Crc32AgainstZlib, RandomBuffersLengthsAndChunks) {
  std::mt19937 rng(20240601);
  std::vector<uint8_t> data(3u << 20);
  for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
  std::uniform_int_distribution<size_t> offset_of(0, 63);
  std::uniform_int_distribution<size_t> chunk_of(0, 9000);
  for (int round = 0; round < 200; ++round) {
    // Mostly short and medium lengths, now and then a long one.
    const size_t length = (round % 20 == 0) ? (size_t{1} << 21) + rng() % 4096 : rng() % 200000;
    const uint8_t* p = data.data() + offset_of(rng);
    const uint32_t expected = zlib_crc(0, p, length);
    ASSERT_EQ(~crc32_update(0xFFFFFFFFu, p, static_cast<uint32_t>(length)), expected) << "length " << length;
    if (crc32_clmul_usable()) {
      ASSERT_EQ(~crc32_update_clmul(0xFFFFFFFFu, p, length), expected) << "length " << length;
    }
    ASSERT_EQ(~crc32_update_sliced(0xFFFFFFFFu, p, length), expected) << "length " << length;

    uint32_t running = 0xFFFFFFFFu;
    // Chunks run from 0 to 9000 bytes. A zero-length chunk leaves running unchanged and the loop
    // simply draws again.
    for (size_t done = 0; done < length;) {
      const size_t chunk = std::min(chunk_of(rng), length - done);
      running = crc32_update(running, p + done, static_cast<uint32_t>(chunk));
      done += chunk;
    }
    ASSERT_EQ(~running, expected) << "chunked, length " << length;
  }
}

}  // namespace
