#pragma once
#include <array>
#include <cstdint>

// Slicing tables for the table-driven CRC-32. Row 0 is the ordinary byte
// table; row k advances a byte that still has k more bytes behind it, so
// sixteen bytes can be folded with sixteen independent look-ups instead of
// a chain of sixteen dependent ones. The module fills them on first use
// (16 KB that its file does not carry).
using Crc32SliceTables = std::array<std::array<uint32_t, 256>, 16>;

inline void fill_crc32_slice_tables(Crc32SliceTables& t) {
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    t[0][i] = c;
  }
  for (size_t k = 1; k < t.size(); ++k) {
    for (uint32_t i = 0; i < 256; ++i) {
      const uint32_t prev = t[k - 1][i];
      t[k][i] = t[0][prev & 0xFF] ^ (prev >> 8);
    }
  }
}

// The process's tables, filled by the first call (and by build_crc32_table).
const Crc32SliceTables& crc32_slice_tables();
