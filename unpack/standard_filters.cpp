#include "unpack/standard_filters.h"

#include <cstring>

#include "runtime/byte_order.h"

namespace {

// The x86 and IA-64 filters only work on blocks below this size, the others
// below half of it: they write their output behind the block.
constexpr uint32_t kInPlaceLimit = 0x3C000;
constexpr uint32_t kSecondHalfLimit = 0x1E000;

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

namespace {

// The image predictor: the neighbour (last, above A or above-left B) that
// is closest to last + A - B, in that order of preference on ties.
[[gnu::always_inline]] inline uint32_t predict_pixel(int32_t last, int32_t a, int32_t b) {
  const int32_t pa = magnitude(a - b);
  const int32_t pb = magnitude(last - b);
  const int32_t pc = magnitude(last + a - 2 * b);
  const int32_t other = pb <= pc ? a : b;
  return static_cast<uint32_t>(pa <= pb && pa <= pc ? last : other);
}

// Rows whose stride is a whole number of pixels (every real image): each
// colour then only reads its own earlier bytes, so the three colours, one
// after the other in the input, can be decoded side by side.
void rgb_colours_side_by_side(uint8_t* m, uint32_t length, uint32_t w) {
  uint8_t* const d = m + length;
  const uint8_t* src[3];
  src[0] = m;
  src[1] = src[0] + (length + 2) / 3;
  src[2] = src[1] + (length + 1) / 3;
  uint32_t last[3] = {0, 0, 0};
  uint32_t i = 0;
  // The first row and a pixel: nothing above, the prediction is the last byte.
  const uint32_t first_row = w + 3 < length ? w + 3 : length;
  for (; i < first_row; i++) {
    const uint32_t c = i % 3;
    last[c] = (last[c] - *src[c]++) & 0xFF;
    d[i] = static_cast<uint8_t>(last[c]);
  }
  const uint32_t c0 = i % 3;
  const uint32_t c1 = (c0 + 1) % 3;
  const uint32_t c2 = (c0 + 2) % 3;
  uint32_t l0 = last[c0], l1 = last[c1], l2 = last[c2];
  const uint8_t* s0 = src[c0];
  const uint8_t* s1 = src[c1];
  const uint8_t* s2 = src[c2];
  for (; i + 3 <= length; i += 3) {
    const uint8_t* up = d + i - w;
    l0 = (predict_pixel(static_cast<int32_t>(l0), up[0], up[-3]) - *s0++) & 0xFF;
    l1 = (predict_pixel(static_cast<int32_t>(l1), up[1], up[-2]) - *s1++) & 0xFF;
    l2 = (predict_pixel(static_cast<int32_t>(l2), up[2], up[-1]) - *s2++) & 0xFF;
    d[i] = static_cast<uint8_t>(l0);
    d[i + 1] = static_cast<uint8_t>(l1);
    d[i + 2] = static_cast<uint8_t>(l2);
  }
  uint32_t tail_last[3] = {l0, l1, l2};
  const uint8_t* tail_src[3] = {s0, s1, s2};
  for (uint32_t k = 0; i < length; i++, k++) {
    tail_last[k] =
        (predict_pixel(static_cast<int32_t>(tail_last[k]), d[i - w], d[i - w - 3]) - *tail_src[k]++) & 0xFF;
    d[i] = static_cast<uint8_t>(tail_last[k]);
  }
}

}  // namespace

// The colours are decoded one after the other, each over the whole block.
// Addresses are masked to the memory as the interpreted program's would be:
// a width below 3 or a final-pass start before the block would otherwise
// reach outside it. Final-pass positions before the block are skipped.
void rgb_image(uint8_t* m, uint32_t length, uint32_t width_plus_3, uint32_t final_pass_start) {
  store_le32(m + kGlobalOutputStart, length);
  if (length >= kSecondHalfLimit) return;
  const int64_t w = static_cast<int32_t>(width_plus_3 - 3);
  const uint32_t out = length;
  if (w >= 3 && w % 3 == 0) {
    rgb_colours_side_by_side(m, length, static_cast<uint32_t>(w));
  } else {
    auto at = [&](int64_t i) -> uint8_t { return m[static_cast<uint32_t>(out + i) & kFilterMemoryMask]; };
    uint32_t s = 0;
    for (uint32_t c = 0; c < 3; c++) {
      uint32_t last = 0;
      for (uint32_t i = c; i < length; i += 3) {
        uint32_t predicted = last;
        if (static_cast<int64_t>(i) - w >= 3)
          predicted = predict_pixel(static_cast<int32_t>(last), at(i - w), at(i - w - 3));
        last = (predicted - m[s++]) & 0xFF;
        m[out + i] = static_cast<uint8_t>(last);
      }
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

namespace {

// One audio channel: the last sample, the last three deltas, the three
// adaptive weights and the error of each candidate change of a weight.
struct AudioChannel {
  uint32_t last_byte = 0;
  int32_t last_delta = 0;
  int32_t d1 = 0, d2 = 0, d3 = 0;
  int32_t k1 = 0, k2 = 0, k3 = 0;
  // Seven named sums rather than an array: they stay in registers.
  uint32_t e0 = 0, e1 = 0, e2 = 0, e3 = 0, e4 = 0, e5 = 0, e6 = 0;
  uint32_t n = 0;

  [[gnu::always_inline]] inline uint8_t step(uint32_t x) {
    d3 = d2;
    d2 = last_delta - d1;
    d1 = last_delta;
    const uint32_t predicted =
        ((8 * last_byte + static_cast<uint32_t>(k1 * d1 + k2 * d2 + k3 * d3)) >> 3) & 0xFF;
    const uint32_t value = (predicted - x) & 0xFF;
    last_delta = static_cast<int8_t>(static_cast<uint8_t>(value - last_byte));
    last_byte = value;

    const int32_t e = static_cast<int8_t>(x) * 8;
    e0 += static_cast<uint32_t>(magnitude(e));
    e1 += static_cast<uint32_t>(magnitude(e - d1));
    e2 += static_cast<uint32_t>(magnitude(e + d1));
    e3 += static_cast<uint32_t>(magnitude(e - d2));
    e4 += static_cast<uint32_t>(magnitude(e + d2));
    e5 += static_cast<uint32_t>(magnitude(e - d3));
    e6 += static_cast<uint32_t>(magnitude(e + d3));
    if ((n++ & 31) == 0) adapt();
    return static_cast<uint8_t>(value);
  }

  void adapt() {
    const uint32_t sums[7] = {e0, e1, e2, e3, e4, e5, e6};
    adjust_audio_weights(sums, k1, k2, k3);
    e0 = e1 = e2 = e3 = e4 = e5 = e6 = 0;
  }
};

}  // namespace

// Each channel reads its own stretch of the input and writes every
// channels-th output byte. The channels are independent, so two of them are
// decoded side by side.
void audio_predict(uint8_t* m, uint32_t length, uint32_t channels) {
  store_le32(m + kGlobalOutputStart, length);
  if (length >= kSecondHalfLimit) return;
  uint8_t* const out = m + length;
  const uint32_t used = channels < length ? channels : length;
  auto samples = [&](uint32_t c) { return (length - c + channels - 1) / channels; };  // c < used <= length
  uint32_t s = 0;
  uint32_t c = 0;
  for (; c + 2 <= used; c += 2) {
    AudioChannel a, b;
    const uint32_t na = samples(c);
    const uint32_t nb = samples(c + 1);
    const uint8_t* in_a = m + s;
    const uint8_t* in_b = in_a + na;
    uint8_t* out_a = out + c;
    uint8_t* out_b = out + c + 1;
    uint32_t k = 0;
    for (; k < nb; k++) {
      out_a[static_cast<size_t>(k) * channels] = a.step(in_a[k]);
      out_b[static_cast<size_t>(k) * channels] = b.step(in_b[k]);
    }
    for (; k < na; k++) out_a[static_cast<size_t>(k) * channels] = a.step(in_a[k]);
    s += na + nb;
  }
  if (c < used) {
    AudioChannel a;
    const uint32_t na = samples(c);
    for (uint32_t k = 0; k < na; k++) out[c + static_cast<size_t>(k) * channels] = a.step(m[s + k]);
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
    case kFilterX86Call:
      x86_call(memory, r[4], r[6], false);
      break;
    case kFilterX86CallJump:
      x86_call(memory, r[4], r[6], true);
      break;
    case kFilterIa64Branch:
      ia64_branch(memory, r[4], r[6]);
      break;
    case kFilterRgbImage:
      rgb_image(memory, r[4], r[0], r[1]);
      break;
    case kFilterAudioPredict:
      audio_predict(memory, r[4], r[0]);
      break;
    case kFilterByteDelta:
      byte_delta(memory, r[4], r[0]);
      break;
    case kFilterCapitalEscape:
      capital_escape(memory, r[4]);
      break;
    default:
      break;
  }
}
