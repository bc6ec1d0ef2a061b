#pragma once
#include <array>
#include <cstdint>

namespace jaxpack {

// The fixed code layout of the packed stream, shared by the parser (which
// needs to know what is encodable and what it costs) and the block writer.
namespace lz {

constexpr int kMainSymbols = 299;
constexpr int kDistSymbols = 60;
constexpr int kLowSymbols = 17;
constexpr int kRepLenSymbols = 28;
constexpr int kTableLengths = kMainSymbols + kDistSymbols + kLowSymbols + kRepLenSymbols;  // 404
constexpr int kBitLenSymbols = 20;

constexpr uint32_t kWindowSize = 0x400000;
// One byte short of the window: a distance of the full window would read the
// byte being replaced, which is correct only by accident of copy order.
constexpr uint32_t kMaxDistance = kWindowSize - 1;
// Long matches carry up to 258 plus the far-distance bonus; the decoder's
// window flush only triggers with fewer than 260 bytes free before the flush
// point, so a 260-byte copy into exactly 260 free bytes would make the window
// look empty. 259 never reaches it.
constexpr uint32_t kMaxMatch = 259;
constexpr uint32_t kMaxRepMatch = 257;

constexpr uint8_t kLengthBase[28] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  10,  12,  14,  16,  20,
                                     24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
constexpr uint8_t kLengthBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                     2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
constexpr uint8_t kShortBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};
constexpr uint8_t kShortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};

struct DistanceSlots {
  uint32_t base[60];
  uint8_t bits[60];
};

constexpr DistanceSlots make_distance_slots() {
  DistanceSlots s{};
  constexpr uint8_t per_width[19] = {4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 14, 0, 12};
  int slot = 0;
  for (int width = 0; width < 19; width++)
    for (int k = 0; k < per_width[width]; k++) s.bits[slot++] = static_cast<uint8_t>(width);
  s.base[0] = 0;
  for (int i = 1; i < 60; i++) s.base[i] = s.base[i - 1] + (1u << s.bits[i - 1]);
  return s;
}
inline constexpr DistanceSlots kDistanceSlots = make_distance_slots();

// Slot of a distance (1 .. window size).
inline int distance_slot(uint32_t distance) {
  const uint32_t v = distance - 1;
  int lo = 0, hi = 59;
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    if (kDistanceSlots.base[mid] <= v)
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

// Index into kLengthBase for an offset 0..255.
inline int length_slot(uint32_t offset) {
  int i = 27;
  while (kLengthBase[i] > offset) i--;
  return i;
}

inline int short_slot(uint32_t distance) {
  int k = 7;
  while (kShortBase[k] + 1u > distance) k--;
  return k;
}

// Far distances carry one or two length bytes for free.
inline uint32_t length_bonus(uint32_t distance) { return (distance >= 0x2000) + (distance >= 0x40000); }

}  // namespace lz
}  // namespace jaxpack
