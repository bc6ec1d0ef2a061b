#pragma once
#include <array>
#include <cstdint>

// The fixed tables of the LZ stream's length and distance codes.
namespace lz_tables {

// Main symbols 271 to 298 and the repeat-length table: base and extra bits.
inline constexpr uint8_t kLengthBase[28] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  10,  12,  14,  16,  20,
                                            24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
inline constexpr uint8_t kLengthBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                            2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};

// Main symbols 263 to 270: two-byte matches at short distances.
inline constexpr uint8_t kShortBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};
inline constexpr uint8_t kShortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};

inline constexpr int kDistanceSlots = 60;

struct DistanceSlots {
  std::array<uint32_t, kDistanceSlots> base{};
  std::array<uint8_t, kDistanceSlots> bits{};
};

// Slots per extra-bit width 0 to 18; the widths rise and each base follows
// the range of the slot before it.
constexpr DistanceSlots make_distance_slots() {
  constexpr uint8_t slots_per_width[19] = {4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 14, 0, 12};
  DistanceSlots table;
  uint32_t base = 0;
  int slot = 0;
  for (uint8_t width = 0; width < 19; width++) {
    for (int i = 0; i < slots_per_width[width]; i++, slot++) {
      table.base[slot] = base;
      table.bits[slot] = width;
      base += 1u << width;
    }
  }
  return table;
}

inline constexpr DistanceSlots kDistance = make_distance_slots();

static_assert(kDistance.base[33] == 98304 && kDistance.bits[33] == 15);
static_assert(kDistance.base[34] == 131072 && kDistance.base[47] == 983040);
static_assert(kDistance.base[48] == 1048576 && kDistance.base[59] == 3932160 && kDistance.bits[59] == 18);

}  // namespace lz_tables
