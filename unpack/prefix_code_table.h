#pragma once
#include <cstdint>

#include "unpack/bit_reader.h"

// One canonical prefix-code alphabet of the LZ stream (at most 299 symbols,
// code lengths 1 to 15).
//
// The stream's decoding rule is stated in terms of the limits: the code length
// is the smallest n with (peek16 & 0xFFFE) < limits[n], 15 when there is none,
// and a symbol index past the alphabet decodes as entry 0. Damaged streams
// carry over-subscribed and incomplete length sets and must decode exactly the
// same way, so the quick table below is derived from that rule, not from the
// codes: every kQuickBits-bit prefix whose length the rule settles within
// kQuickBits bits maps straight to (symbol, length). Only longer codes, rare in
// any real table, search the limits.
struct PrefixCodeTable {
  static constexpr int kMaxSymbols = 299;
  static constexpr int kQuickBits = 11;

  uint32_t symbol_count = 0;
  uint32_t limits[16] = {};
  uint32_t first_index[16] = {};
  uint16_t symbols[kMaxSymbols] = {};
  // symbol << 4 | length; length 0 sends the prefix to the limits search.
  uint16_t quick[1 << kQuickBits] = {};
};

// lengths: count bytes of which the low 4 bits are the code length (0: no
// code). count is at most PrefixCodeTable::kMaxSymbols.
void build_decode_table(PrefixCodeTable& table, const uint8_t* lengths, uint32_t count);

// For the main alphabet: for every kQuickBits-bit prefix that starts with two
// literal codes (symbols below 256) ending within it, first | second << 8 |
// (both lengths) << 16; 0 for every other prefix. A quick entry depends on
// the top bits of its length only, so the second code is found in quick[]
// under the bits after the first.
void build_literal_pairs(const PrefixCodeTable& table, uint32_t* pairs);

// The symbol of a code of the given length for b = peek16 & 0xFFFE; an index
// past the alphabet takes entry 0.
inline uint32_t code_symbol(const PrefixCodeTable& table, uint32_t b, uint32_t length) {
  uint32_t index = ((b - table.limits[length - 1]) >> (16 - length)) + table.first_index[length];
  if (index >= table.symbol_count) index = 0;
  return table.symbols[index];
}

// Codes longer than kQuickBits: the smallest length whose limit lies above b,
// 15 when none does.
inline uint32_t long_code_length(const PrefixCodeTable& table, uint32_t b) {
  uint32_t n = PrefixCodeTable::kQuickBits + 1;
  while (n < 15 && b >= table.limits[n]) n++;
  return n;
}

// Reader is a BitReader or a BitBuffer.
template <typename Reader>
inline uint32_t decode_symbol(Reader& reader, const PrefixCodeTable& table) {
  const uint32_t b = reader.peek16();
  const uint32_t entry = table.quick[b >> (16 - PrefixCodeTable::kQuickBits)];
  if (entry & 0xF) [[likely]] {
    reader.skip_bits(entry & 0xF);
    return entry >> 4;
  }
  const uint32_t length = long_code_length(table, b & 0xFFFE);
  reader.skip_bits(length);
  return code_symbol(table, b & 0xFFFE, length);
}
