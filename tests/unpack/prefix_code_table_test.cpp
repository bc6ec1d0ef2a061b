#include "unpack/prefix_code_table.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct Decoded {
  uint32_t symbol;
  uint32_t bits;
};

// The decoding rule written out plainly: limits, a linear search for the
// length, the index formula. The table's quick lookup must agree everywhere.
Decoded reference_decode(const PrefixCodeTable& t, uint32_t peek) {
  const uint32_t b = peek & 0xFFFE;
  uint32_t n = 1;
  while (n < 15 && b >= t.limits[n]) n++;
  uint32_t index = ((b - t.limits[n - 1]) >> (16 - n)) + t.first_index[n];
  if (index >= t.symbol_count) index = 0;
  return {t.symbols[index], n};
}

Decoded table_decode(const PrefixCodeTable& t, uint32_t peek) {
  const uint8_t data[4] = {static_cast<uint8_t>(peek >> 8), static_cast<uint8_t>(peek), 0, 0};
  BitReader reader;
  reader.load(data, 4);
  const uint32_t symbol = decode_symbol(reader, t);
  return {symbol, static_cast<uint32_t>(reader.byte_pos * 8 + reader.bit_pos)};
}

void expect_agrees_everywhere(const std::vector<uint8_t>& lengths, const char* what) {
  PrefixCodeTable t;
  build_decode_table(t, lengths.data(), static_cast<uint32_t>(lengths.size()));
  for (uint32_t peek = 0; peek < 0x10000; peek++) {
    const Decoded want = reference_decode(t, peek);
    const Decoded got = table_decode(t, peek);
    ASSERT_EQ(got.symbol, want.symbol) << what << " peek " << peek;
    ASSERT_EQ(got.bits, want.bits) << what << " peek " << peek;
  }
}

TEST(PrefixCodeTable, CanonicalCodesDecodeToTheirSymbols) {
  // Lengths 2, 3, 3, 2, 0, 2: codes 00 -> 0, 01 -> 3, 10 -> 5, 110 -> 1, 111 -> 2.
  const uint8_t lengths[] = {2, 3, 3, 2, 0, 2};
  PrefixCodeTable t;
  build_decode_table(t, lengths, 6);
  const struct {
    uint32_t peek;
    uint32_t symbol;
    uint32_t bits;
  } cases[] = {{0x0000, 0, 2}, {0x4000, 3, 2}, {0x8000, 5, 2},
               {0xC000, 1, 3}, {0xE000, 2, 3}, {0xFFFF, 2, 3}};
  for (const auto& c : cases) {
    const Decoded d = table_decode(t, c.peek);
    EXPECT_EQ(d.symbol, c.symbol) << c.peek;
    EXPECT_EQ(d.bits, c.bits) << c.peek;
  }
  // The high nibble of a length byte is ignored.
  const uint8_t flagged[] = {0x22, 0x13, 0xF3, 0x02, 0x10, 0x42};
  PrefixCodeTable u;
  build_decode_table(u, flagged, 6);
  EXPECT_EQ(table_decode(u, 0xC000).symbol, 1u);
}

TEST(PrefixCodeTable, DegenerateTablesFollowTheLimitsRule) {
  // One symbol of length 1: a 0 bit decodes it; a 1 bit matches no length,
  // takes 15 bits and indexes the symbol list: just past the one symbol is an
  // unfilled entry (0), further on the index is out of range and takes entry 0.
  std::vector<uint8_t> single(20, 0);
  single[7] = 1;
  PrefixCodeTable t;
  build_decode_table(t, single.data(), 20);
  EXPECT_EQ(table_decode(t, 0x0000).symbol, 7u);
  EXPECT_EQ(table_decode(t, 0x0000).bits, 1u);
  EXPECT_EQ(table_decode(t, 0x8000).symbol, 0u);
  EXPECT_EQ(table_decode(t, 0x8000).bits, 15u);
  EXPECT_EQ(table_decode(t, 0xFFFF).symbol, 7u);
  EXPECT_EQ(table_decode(t, 0xFFFF).bits, 15u);

  // No codes at all: every input is entry 0, which holds 0, after 15 bits.
  std::vector<uint8_t> none(299, 0);
  build_decode_table(t, none.data(), 299);
  for (uint32_t peek : {0x0000u, 0x1234u, 0xFFFFu}) {
    EXPECT_EQ(table_decode(t, peek).symbol, 0u);
    EXPECT_EQ(table_decode(t, peek).bits, 15u);
  }
}

TEST(PrefixCodeTable, QuickLookupAgreesWithTheLimitsRuleOnAnyLengths) {
  std::mt19937 random(29);
  expect_agrees_everywhere(std::vector<uint8_t>(299, 1), "over-subscribed, all length 1");
  expect_agrees_everywhere(std::vector<uint8_t>(299, 15), "all length 15");
  std::vector<uint8_t> deep(20, 0);
  for (int i = 0; i < 15; i++) deep[i] = static_cast<uint8_t>(i + 1);
  deep[15] = 15;
  expect_agrees_everywhere(deep, "complete code down to 15 bits");
  const uint32_t sizes[] = {20, 17, 28, 60, 299};
  for (int round = 0; round < 30; round++) {
    const uint32_t count = sizes[round % 5];
    std::vector<uint8_t> lengths(count);
    const int spread = 1 + round % 16;
    for (uint8_t& l : lengths) l = static_cast<uint8_t>(random() % 3 == 0 ? 0 : random() % spread);
    expect_agrees_everywhere(lengths, "random");
  }
}

}  // namespace
