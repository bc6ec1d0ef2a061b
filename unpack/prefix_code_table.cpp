#include "unpack/prefix_code_table.h"

namespace {
constexpr uint32_t kQuickShift = 16 - PrefixCodeTable::kQuickBits;

// Fills quick[] by walking the prefixes upwards: as b grows the length the
// rule picks never shrinks, so one pass settles every prefix. Within kQuickBits
// the test b < limits[n] depends on the top n bits only, because every
// unsaturated limit is a multiple of 2^(16-n). A limit saturated at 0xFFFF
// admits every b (b is even), which 0x10000 expresses on prefixes.
void build_quick_table(PrefixCodeTable& table) {
  uint32_t n = 1;
  for (uint32_t prefix = 0; prefix < (1u << PrefixCodeTable::kQuickBits); prefix++) {
    const uint32_t b = prefix << kQuickShift;
    while (n <= PrefixCodeTable::kQuickBits) {
      const uint32_t limit = table.limits[n] == 0xFFFF ? 0x10000 : table.limits[n];
      if (b < limit) break;
      n++;
    }
    if (n > PrefixCodeTable::kQuickBits) {
      for (; prefix < (1u << PrefixCodeTable::kQuickBits); prefix++) table.quick[prefix] = 0;
      return;
    }
    table.quick[prefix] = static_cast<uint16_t>(code_symbol(table, b, n) << 4 | n);
  }
}
}  // namespace

void build_decode_table(PrefixCodeTable& table, const uint8_t* lengths, uint32_t count) {
  if (count > PrefixCodeTable::kMaxSymbols) count = PrefixCodeTable::kMaxSymbols;
  uint32_t length_count[16] = {};
  for (uint32_t i = 0; i < count; i++) length_count[lengths[i] & 0xF]++;
  length_count[0] = 0;

  uint32_t next[16];
  table.limits[0] = 0;
  table.first_index[0] = 0;
  next[0] = 0;
  uint32_t codes = 0;
  for (uint32_t n = 1; n < 16; n++) {
    codes = (codes + length_count[n]) * 2;
    uint32_t limit = codes << (15 - n);
    if (limit > 0xFFFF) limit = 0xFFFF;
    table.limits[n] = limit;
    table.first_index[n] = table.first_index[n - 1] + length_count[n - 1];
    next[n] = table.first_index[n];
  }

  for (uint32_t i = 0; i < PrefixCodeTable::kMaxSymbols; i++) table.symbols[i] = 0;
  for (uint32_t i = 0; i < count; i++) {
    const uint32_t n = lengths[i] & 0xF;
    if (n != 0) table.symbols[next[n]++] = static_cast<uint16_t>(i);
  }
  table.symbol_count = count;
  build_quick_table(table);
}

void build_literal_pairs(const PrefixCodeTable& table, uint32_t* pairs) {
  constexpr uint32_t kPrefixes = 1u << PrefixCodeTable::kQuickBits;
  for (uint32_t prefix = 0; prefix < kPrefixes; prefix++) {
    pairs[prefix] = 0;
    const uint32_t first = table.quick[prefix];
    const uint32_t first_length = first & 0xF;
    if (first_length == 0 || first >= (256 << 4)) continue;
    const uint32_t second = table.quick[(prefix << first_length) & (kPrefixes - 1)];
    const uint32_t second_length = second & 0xF;
    if (second_length == 0 || second >= (256 << 4) ||
        first_length + second_length > PrefixCodeTable::kQuickBits) {
      continue;
    }
    pairs[prefix] = (first >> 4) | (second >> 4) << 8 | (first_length + second_length) << 16;
  }
}
