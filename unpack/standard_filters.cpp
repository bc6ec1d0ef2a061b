#include "unpack/standard_filters.h"

#include <cstring>

namespace {

// The x86 and IA-64 filters only work on blocks below this size, the others
// below half of it: they write their output behind the block.
constexpr uint32_t kInPlaceLimit = 0x3C000;
constexpr uint32_t kSecondHalfLimit = 0x1E000;

uint32_t load_le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void store_le32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

int32_t magnitude(int32_t v) { return v < 0 ? -v : v; }

}  // namespace

// Eight bytes at a time until a chunk holds a candidate opcode byte: with
// the low bit masked off (call and jump) 0xE8 and 0xE9 both match.
void x86_call(uint8_t* m, uint32_t length, uint32_t file_pos, bool jumps_too) {
  if (length >= kInPlaceLimit || length <= 4) return;
  const uint32_t end = length - 4;
  const uint64_t keep = jumps_too ? 0xFEFEFEFEFEFEFEFEull : ~0ull;
  const uint8_t keep_byte = jumps_too ? 0xFE : 0xFF;
  uint32_t i = 0;
  while (i < end) {
    while (i + 8 <= end) {
      uint64_t chunk;
      std::memcpy(&chunk, m + i, 8);
      const uint64_t y = (chunk & keep) ^ 0xE8E8E8E8E8E8E8E8ull;
      if (((y - 0x0101010101010101ull) & ~y & 0x8080808080808080ull) != 0) break;
      i += 8;
    }
    if (i >= end) break;
    const uint8_t b = m[i++];
    if ((b & keep_byte) != 0xE8) continue;
    const uint32_t offset = file_pos + i;
    const uint32_t a = load_le32(m + i);
    if (static_cast<int32_t>(a) < 0) {
      if (static_cast<int32_t>(a + offset) >= 0) store_le32(m + i, a + 0x1000000);
    } else if (a < 0x1000000) {
      store_le32(m + i, a - offset);
    }
    i += 4;
  }
}

void ia64_branch(uint8_t* m, uint32_t length, uint32_t file_pos) {
  if (length >= kInPlaceLimit || length <= 21) return;
  static constexpr uint8_t kSlotMask[16] = {4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0};
  uint32_t bundle = file_pos >> 4;
  for (uint32_t i = 0; i < length - 21; i += 16, bundle++) {
    const int t = (m[i] & 0x1F) - 16;
    if (t < 0) continue;
    const uint32_t mask = kSlotMask[t];
    for (uint32_t s = 0; s < 3; s++) {
      if (!(mask & (1u << s))) continue;
      const uint32_t p = 41 * s + 5;
      const uint32_t op_bit = p + 37;
      if (((load_le32(m + i + op_bit / 8) >> (op_bit & 7)) & 0xF) != 5) continue;
      const uint32_t q = p + 13;
      uint8_t* word = m + i + q / 8;
      const uint32_t shift = q & 7;
      const uint32_t old = load_le32(word);
      const uint32_t v = ((old >> shift) & 0xFFFFF) - bundle;
      store_le32(word, (old & ~(0xFFFFFu << shift)) | ((v & 0xFFFFF) << shift));
    }
  }
}

// Addresses are masked to the memory as the interpreted program's would be:
// a width below 3 or a final-pass start before the block would otherwise
// reach outside it. Final-pass positions before the block are skipped.
void rgb_image(uint8_t* m, uint32_t length, uint32_t width_plus_3, uint32_t final_pass_start) {
  store_le32(m + kGlobalOutputStart, length);
  if (length >= kSecondHalfLimit) return;
  const int64_t w = static_cast<int32_t>(width_plus_3 - 3);
  const uint32_t out = length;
  auto at = [&](int64_t i) -> uint8_t& { return m[static_cast<uint32_t>(out + i) & kFilterMemoryMask]; };
  uint32_t s = 0;
  for (uint32_t c = 0; c < 3; c++) {
    uint32_t last = 0;
    for (uint32_t i = c; i < length; i += 3) {
      uint32_t predicted = last;
      if (static_cast<int64_t>(i) - w >= 3) {
        const int32_t a = at(i - w);
        const int32_t b = at(i - w - 3);
        const int32_t p = static_cast<int32_t>(last) + a - b;
        const int32_t pa = magnitude(p - static_cast<int32_t>(last));
        const int32_t pb = magnitude(p - a);
        const int32_t pc = magnitude(p - b);
        if (pa <= pb && pa <= pc) {
          predicted = last;
        } else if (pb <= pc) {
          predicted = static_cast<uint32_t>(a);
        } else {
          predicted = static_cast<uint32_t>(b);
        }
      }
      last = (predicted - m[s++]) & 0xFF;
      m[out + i] = static_cast<uint8_t>(last);
    }
  }
  int64_t i = static_cast<int32_t>(final_pass_start);
  if (i < 0) i += (-i + 2) / 3 * 3;
  for (; i < static_cast<int64_t>(length) - 2; i += 3) {
    const uint8_t g = m[out + i + 1];
    m[out + i] = static_cast<uint8_t>(m[out + i] + g);
    m[out + i + 2] = static_cast<uint8_t>(m[out + i + 2] + g);
  }
}

void audio_predict(uint8_t* m, uint32_t length, uint32_t channels) {
  store_le32(m + kGlobalOutputStart, length);
  if (length >= kSecondHalfLimit) return;
  uint8_t* const out = m + length;
  uint32_t s = 0;
  for (uint32_t c = 0; c < channels && c < length; c++) {
    uint32_t last_byte = 0;
    int32_t last_delta = 0;
    int32_t d1 = 0, d2 = 0, d3 = 0;
    int32_t k1 = 0, k2 = 0, k3 = 0;
    uint32_t errors[7] = {};
    uint32_t n = 0;
    for (uint64_t i = c; i < length; i += channels) {
      d3 = d2;
      d2 = last_delta - d1;
      d1 = last_delta;
      const uint32_t predicted =
          ((8 * last_byte + static_cast<uint32_t>(k1 * d1 + k2 * d2 + k3 * d3)) >> 3) & 0xFF;
      const uint32_t x = m[s++];
      const uint32_t value = (predicted - x) & 0xFF;
      out[i] = static_cast<uint8_t>(value);
      last_delta = static_cast<int8_t>(static_cast<uint8_t>(value - last_byte));
      last_byte = value;

      const int32_t e = static_cast<int8_t>(x) * 8;
      errors[0] += static_cast<uint32_t>(magnitude(e));
      errors[1] += static_cast<uint32_t>(magnitude(e - d1));
      errors[2] += static_cast<uint32_t>(magnitude(e + d1));
      errors[3] += static_cast<uint32_t>(magnitude(e - d2));
      errors[4] += static_cast<uint32_t>(magnitude(e + d2));
      errors[5] += static_cast<uint32_t>(magnitude(e - d3));
      errors[6] += static_cast<uint32_t>(magnitude(e + d3));
      if ((n & 31) == 0) {
        uint32_t best = 0;
        for (uint32_t k = 1; k < 7; k++) {
          if (errors[k] < errors[best]) best = k;
        }
        std::memset(errors, 0, sizeof errors);
        switch (best) {
          case 1: if (k1 >= -16) k1--; break;
          case 2: if (k1 < 16) k1++; break;
          case 3: if (k2 >= -16) k2--; break;
          case 4: if (k2 < 16) k2++; break;
          case 5: if (k3 >= -16) k3--; break;
          case 6: if (k3 < 16) k3++; break;
          default: break;
        }
      }
      n++;
    }
  }
}

// One channel runs through the input in order; several interleave.
void byte_delta(uint8_t* m, uint32_t length, uint32_t channels) {
  store_le32(m + kGlobalOutputStart, length);
  if (length >= kSecondHalfLimit) return;
  uint8_t* const out = m + length;
  const uint8_t* in = m;
  if (channels == 1) {
    uint8_t last = 0;
    for (uint32_t i = 0; i < length; i++) {
      last = static_cast<uint8_t>(last - in[i]);
      out[i] = last;
    }
    return;
  }
  for (uint32_t c = 0; c < channels && c < length; c++) {
    uint8_t last = 0;
    for (uint64_t i = c; i < length; i += channels) {
      last = static_cast<uint8_t>(last - *in++);
      out[i] = last;
    }
  }
}

// A trailing escape byte reads the byte just after the block (address
// length), as the program does: whatever the memory holds there, which by
// then is the first output byte.
void capital_escape(uint8_t* m, uint32_t length) {
  if (length >= kSecondHalfLimit) return;
  uint32_t s = 0;
  uint32_t d = length;
  while (s < length) {
    const void* hit = std::memchr(m + s, 2, length - s);
    const uint32_t run = hit ? static_cast<uint32_t>(static_cast<const uint8_t*>(hit) - (m + s)) : length - s;
    std::memmove(m + d, m + s, run);
    s += run;
    d += run;
    if (s >= length) break;
    s++;  // the escape
    uint8_t b = m[s++];
    if (b != 2) b = static_cast<uint8_t>(b - 32);
    m[d++] = b;
  }
  store_le32(m + kGlobalOutputLength, d - length);
  store_le32(m + kGlobalOutputStart, length);
}

void run_standard_filter(uint32_t number, uint8_t* memory, const uint32_t* r) {
  switch (number) {
    case kFilterX86Call: x86_call(memory, r[4], r[6], false); break;
    case kFilterX86CallJump: x86_call(memory, r[4], r[6], true); break;
    case kFilterIa64Branch: ia64_branch(memory, r[4], r[6]); break;
    case kFilterRgbImage: rgb_image(memory, r[4], r[0], r[1]); break;
    case kFilterAudioPredict: audio_predict(memory, r[4], r[0]); break;
    case kFilterByteDelta: byte_delta(memory, r[4], r[0]); break;
    case kFilterCapitalEscape: capital_escape(memory, r[4]); break;
    default: break;
  }
}
