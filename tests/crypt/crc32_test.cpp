/*
 * Checks the CRC-32 table and every update path against a plain byte-at-a-time reference. The
 * table must match the reflected polynomial bit by bit and must not change when rebuilt. Known
 * IEEE checksums fix the caller's convention: start at 0xFFFFFFFF and invert at the end. Crc32Path
 * then runs the sliced kernel, the carry-less-multiply kernel where usable, and the public entry
 * through alignments, lengths, start values, splits and uniform buffers.
 */
#include "crypt/crc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "crypt/crc32_kernels.h"

namespace {

// Xorshift with shifts 13, 17 and 5, and the top byte of each state becomes the output. A zero
// seed would stay zero and make every byte 0; the seeds used are 1, 2 and 3.
std::vector<uint8_t> pseudo_random_bytes(size_t count, uint32_t seed) {
  std::vector<uint8_t> bytes(count);
  uint32_t s = seed;
  for (uint8_t& b : bytes) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    b = static_cast<uint8_t>(s >> 24);
  }
  return bytes;
}

// The byte-wise kernel is the reference that every faster path must match.
uint32_t reference(uint32_t crc, const uint8_t* data, size_t length) {
  return crc32_update_bytewise(crc, data, length);
}

// Full IEEE checksum of a string: start from all ones and invert the result.
uint32_t whole_crc(const std::string& text) {
  return ~crc32_update(0xFFFFFFFFu, text.data(), static_cast<uint32_t>(text.size()));
}

TEST(Crc32Table, FollowsThePolynomialBitByBit) {
  build_crc32_table();
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    // One step per bit, low bit first: when the low bit is set, shift right and XOR with the
    // reflected polynomial; otherwise just shift.
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    ASSERT_EQ(Crc32Table[i], c) << "entry " << i;
  }
  // Entry 1 is the "already built" mark of the lazily built form.
  EXPECT_NE(Crc32Table[1], 0u);
}

TEST(Crc32Table, RebuildingChangesNothing) {
  // After a checksum has filled the table, two rebuilds must leave every entry equal, and a
  // checksum taken afterwards must still be right.
  EXPECT_EQ(whole_crc("a"), 0xE8B7BE43u);  // the first checksum fills the table
  const auto before = Crc32Table;
  build_crc32_table();
  build_crc32_table();
  EXPECT_EQ(Crc32Table, before);
  EXPECT_EQ(whole_crc("123456789"), 0xCBF43926u);
}

TEST(Crc32Update, KnownIeeeValues) {
  struct Case {
    std::string text;
    uint32_t crc;
  };
  const Case cases[] = {
      {"", 0x00000000u},  // the empty file: 0xFFFFFFFF inverted
      {"a", 0xE8B7BE43u},
      {"abc", 0x352441C2u},
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {std::string(1000, 'a'), 0x9A38DA03u},
      {std::string(300, '\0'), 0xB5348FD2u},
  };
  for (const Case& c : cases) EXPECT_EQ(whole_crc(c.text), c.crc) << c.text.size() << " bytes";
}

TEST(Crc32Update, ZeroLengthKeepsTheRunningValue) {
  const uint8_t byte = 0x5A;
  for (uint32_t crc : {0u, 1u, 0x12345678u, 0xFFFFFFFFu}) {
    EXPECT_EQ(crc32_update(crc, &byte, 0), crc);
    // A null pointer is accepted when the length is zero, and the running value comes back
    // unchanged.
    EXPECT_EQ(crc32_update(crc, nullptr, 0), crc);
  }
}

TEST(Crc32Update, NoInversionInsideTheUpdate) {
  // Each call continues exactly from the value it is given, so the caller's
  // start value and final inversion are the only ones.
  const std::string text = "123456789";
  // Before the caller's final inversion, the result is the bitwise complement of the published
  // value.
  EXPECT_EQ(crc32_update(0xFFFFFFFFu, text.data(), 9), ~0xCBF43926u);
  // A start value of 0 has no special meaning; it must go straight through to the byte loop.
  EXPECT_EQ(crc32_update(0, text.data(), 9), reference(0, reinterpret_cast<const uint8_t*>(text.data()), 9));
}

// Every way of computing the update, checked against the byte loop.
struct Path {
  const char* name;
  uint32_t (*update)(uint32_t, const uint8_t*, size_t);
  bool (*usable)();
};

// Usability check for the paths that run on any processor.
bool always() { return true; }

// Narrows the length to crc32_update's 32-bit parameter so it fits the Path signature; every
// length in these tests fits.
uint32_t public_entry(uint32_t crc, const uint8_t* data, size_t length) {
  return crc32_update(crc, data, static_cast<uint32_t>(length));
}

class Crc32Path : public ::testing::TestWithParam<Path> {
 protected:
  void SetUp() override {
    if (!GetParam().usable()) GTEST_SKIP() << GetParam().name << " is not usable on this processor";
  }
  uint32_t run(uint32_t crc, const uint8_t* data, size_t length) const {
    return GetParam().update(crc, data, length);
  }
};

TEST_P(Crc32Path, EveryAlignmentAndShortLength) {
  const std::vector<uint8_t> data = pseudo_random_bytes(16 + 300, 1);
  // Offsets 0 to 15 with every length from 0 to 300 make a path start and end on every byte
  // position within 16 bytes, including the empty input.
  for (size_t offset = 0; offset < 16; ++offset) {
    for (size_t length = 0; length <= 300; ++length) {
      const uint8_t* p = data.data() + offset;
      ASSERT_EQ(run(0xFFFFFFFFu, p, length), reference(0xFFFFFFFFu, p, length))
          << "offset " << offset << " length " << length;
    }
  }
}

TEST_P(Crc32Path, LargeLengthsAndStartValues) {
  const std::vector<uint8_t> data = pseudo_random_bytes((1u << 20) + 64, 2);
  // 4096+63 and 65536+17 leave odd remainders past round sizes, and they are paired with unaligned
  // offsets 3 and 13.
  for (size_t length : {size_t{4096}, size_t{4096 + 63}, size_t{65536 + 17}, size_t{1} << 20}) {
    for (size_t offset : {size_t{0}, size_t{3}, size_t{8}, size_t{13}}) {
      for (uint32_t start : {0u, 0xFFFFFFFFu, 0x89ABCDEFu}) {
        const uint8_t* p = data.data() + offset;
        ASSERT_EQ(run(start, p, length), reference(start, p, length))
            << "offset " << offset << " length " << length << " start " << start;
      }
    }
  }
}

TEST_P(Crc32Path, TwoCallsEqualOne) {
  const std::vector<uint8_t> data = pseudo_random_bytes(1500, 3);
  const uint32_t whole = reference(0xFFFFFFFFu, data.data(), data.size());
  // The split runs from 0 to the full length, so empty first and empty second calls are both
  // covered. The second call takes the first call's raw output as its start value, with no
  // inversion in between.
  for (size_t split = 0; split <= data.size(); ++split) {
    const uint32_t first = run(0xFFFFFFFFu, data.data(), split);
    ASSERT_EQ(run(first, data.data() + split, data.size() - split), whole) << "split at " << split;
  }
}

TEST_P(Crc32Path, UniformBuffers) {
  // All-zero and all-ones data leave the folding lanes with degenerate
  // values; the result must still match.
  for (uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}}) {
    const std::vector<uint8_t> data(70000, fill);
    for (uint32_t start : {0u, 0xFFFFFFFFu})
      EXPECT_EQ(run(start, data.data(), data.size()), reference(start, data.data(), data.size()))
          << "fill " << int{fill} << " start " << start;
  }
}

// The "dispatched" path goes through crc32_update, so whichever kernel it picks on this processor
// is covered too.
INSTANTIATE_TEST_SUITE_P(AllPaths, Crc32Path,
                         ::testing::Values(Path{"sliced", &crc32_update_sliced, &always},
                                           Path{"clmul", &crc32_update_clmul, &crc32_clmul_usable},
                                           Path{"dispatched", &public_entry, &always}),
                         [](const ::testing::TestParamInfo<Path>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
