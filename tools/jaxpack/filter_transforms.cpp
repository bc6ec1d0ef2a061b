#include "tools/jaxpack/filter_transforms.h"

#include <cstdlib>

#include "runtime/byte_order.h"
#include "unpack/standard_filters.h"

namespace jaxpack {

namespace {

constexpr uint32_t kCodeLimit = 0x3C000;
constexpr uint32_t kSampleLimit = 0x1E000;

// Relative CALL/JMP targets become absolute ones, so that repeated calls of
// one function become repeated byte strings. The module maps a stored value
// a back with the file offset o of the address bytes: a in [-o, 0) gives
// a + 2^24, a in [0, 2^24) gives a - o, anything else stays. Each relative
// value r is sent to the one a of that map that gives r back.
void x86_forward(std::vector<uint8_t>& m, uint32_t file_position, bool jumps) {
  const uint32_t size = static_cast<uint32_t>(m.size());
  if (size <= 4) return;
  for (uint32_t i = 0; i < size - 4;) {
    const uint8_t b = m[i++];
    if (b != 0xE8 && !(jumps && b == 0xE9)) continue;
    const int64_t offset = static_cast<int32_t>(file_position + i);
    const int64_t r = static_cast<int32_t>(load_le32(&m[i]));
    int64_t a = r;
    if (r >= -offset && r < 0x1000000 - offset) {
      a = r + offset;
    } else if (r >= 0x1000000 - offset && r < 0x1000000) {
      a = r - 0x1000000;
    }
    store_le32(&m[i], static_cast<uint32_t>(a));
    i += 4;
  }
}

// Bundles whose template marks branch slots get their 20-bit target counted
// in bundles from the start of the file instead of from the bundle.
void ia64_forward(std::vector<uint8_t>& m, uint32_t file_position) {
  static constexpr uint8_t kSlotMask[16] = {4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0};
  const uint32_t size = static_cast<uint32_t>(m.size());
  if (size <= 21) return;
  uint32_t bundle = file_position >> 4;
  for (uint32_t i = 0; i < size - 21; i += 16, bundle++) {
    const int t = (m[i] & 0x1F) - 16;
    if (t < 0) continue;
    for (int slot = 0; slot < 3; slot++) {
      if (!(kSlotMask[t] & (1 << slot))) continue;
      const uint32_t p = 41 * slot + 5;
      const uint32_t op_bit = p + 37;
      if (((load_le32(&m[i + op_bit / 8]) >> (op_bit & 7)) & 0xF) != 5) continue;
      const uint32_t field_bit = p + 13;
      uint8_t* word = &m[i + field_bit / 8];
      const uint32_t shift = field_bit & 7;
      const uint32_t w = load_le32(word);
      const uint32_t v = ((w >> shift) & 0xFFFFF) + bundle;
      store_le32(word, (w & ~(0xFFFFFu << shift)) | ((v & 0xFFFFF) << shift));
    }
  }
}

// Each channel as differences to its previous sample, channel after channel.
std::vector<uint8_t> delta_forward(const uint8_t* data, uint32_t size, uint32_t channels) {
  std::vector<uint8_t> out;
  out.reserve(size);
  for (uint32_t c = 0; c < channels; c++) {
    uint8_t last = 0;
    for (uint32_t i = c; i < size; i += channels) {
      out.push_back(static_cast<uint8_t>(last - data[i]));
      last = data[i];
    }
  }
  return out;
}

// The module first predicts each colour byte from its left, upper and
// upper-left neighbours (w = r0 - 3 bytes back is "upper"), then adds green
// to red and blue. The forward direction takes green off again and sends
// the prediction errors, colour after colour.
std::vector<uint8_t> rgb_forward(const uint8_t* data, uint32_t size, uint32_t r0, uint32_t r1) {
  std::vector<uint8_t> plain(data, data + size);
  for (int64_t i = r1; i < static_cast<int64_t>(size) - 2; i += 3) {
    const uint8_t g = data[i + 1];
    plain[i] = static_cast<uint8_t>(plain[i] - g);
    plain[i + 2] = static_cast<uint8_t>(plain[i + 2] - g);
  }
  const int64_t w = static_cast<int64_t>(r0) - 3;
  std::vector<uint8_t> out;
  out.reserve(size);
  for (uint32_t c = 0; c < 3; c++) {
    int last = 0;
    for (int64_t i = c; i < size; i += 3) {
      int predicted = last;
      if (i - w >= 3) {
        const int a = plain[i - w], b = plain[i - w - 3];
        const int p = last + a - b;
        const int pa = std::abs(p - last), pb = std::abs(p - a), pc = std::abs(p - b);
        predicted = pa <= pb && pa <= pc ? last : pb <= pc ? a : b;
      }
      out.push_back(static_cast<uint8_t>(predicted - plain[i]));
      last = plain[i];
    }
  }
  return out;
}

// The module's adaptive linear predictor, run alongside: the byte sent is the
// prediction minus the sample, and the predictor learns from both exactly as
// the module does.
std::vector<uint8_t> audio_forward(const uint8_t* data, uint32_t size, uint32_t channels) {
  std::vector<uint8_t> out;
  out.reserve(size);
  for (uint32_t c = 0; c < channels; c++) {
    int last_byte = 0, last_delta = 0, d1 = 0, d2 = 0, d3 = 0;
    int32_t k1 = 0, k2 = 0, k3 = 0;
    uint32_t errors[7] = {};
    uint32_t n = 0;
    for (uint32_t i = c; i < size; i += channels) {
      d3 = d2;
      d2 = last_delta - d1;
      d1 = last_delta;
      const uint32_t predicted =
          (static_cast<uint32_t>(8 * last_byte + k1 * d1 + k2 * d2 + k3 * d3) >> 3) & 0xFF;
      const uint8_t sample = data[i];
      const uint8_t x = static_cast<uint8_t>(predicted - sample);
      out.push_back(x);
      last_delta = static_cast<int8_t>(static_cast<uint8_t>(sample - last_byte));
      last_byte = sample;
      const int e = static_cast<int8_t>(x) * 8;
      errors[0] += static_cast<uint32_t>(std::abs(e));
      errors[1] += static_cast<uint32_t>(std::abs(e - d1));
      errors[2] += static_cast<uint32_t>(std::abs(e + d1));
      errors[3] += static_cast<uint32_t>(std::abs(e - d2));
      errors[4] += static_cast<uint32_t>(std::abs(e + d2));
      errors[5] += static_cast<uint32_t>(std::abs(e - d3));
      errors[6] += static_cast<uint32_t>(std::abs(e + d3));
      if ((n & 31) == 0) {
        adjust_audio_weights(errors, k1, k2, k3);
        for (uint32_t& e_sum : errors) e_sum = 0;
      }
      n++;
    }
  }
  return out;
}

// Capitals become the escape byte 2 and the lower-case letter, so that "The"
// and "the" share their tail; a 2 itself is doubled.
std::vector<uint8_t> capital_forward(const uint8_t* data, uint32_t size) {
  std::vector<uint8_t> out;
  out.reserve(size + size / 8);
  for (uint32_t i = 0; i < size; i++) {
    const uint8_t b = data[i];
    if (b >= 'A' && b <= 'Z') {
      out.push_back(2);
      out.push_back(static_cast<uint8_t>(b + 32));
    } else if (b == 2) {
      out.push_back(2);
      out.push_back(2);
    } else {
      out.push_back(b);
    }
  }
  return out;
}

}  // namespace

uint32_t filter_length_limit(StandardFilter kind) {
  switch (kind) {
    case StandardFilter::x86_call:
    case StandardFilter::x86_call_jump:
    case StandardFilter::ia64_branch:
      return kCodeLimit;
    default:
      return kSampleLimit;
  }
}

bool filter_params_valid(const FilterParams& params) {
  switch (params.kind) {
    case StandardFilter::x86_call:
    case StandardFilter::x86_call_jump:
    case StandardFilter::ia64_branch:
    case StandardFilter::capital_escape:
      return true;
    case StandardFilter::byte_delta:
    case StandardFilter::audio_predict:
      return params.r0 >= 1 && params.r0 < kSampleLimit;
    case StandardFilter::rgb_image: {
      const uint32_t stride = params.r0 - 3;
      return params.r0 > 3 && params.r0 < kSampleLimit && stride % 3 == 0 && params.r1 < kSampleLimit;
    }
  }
  return false;
}

std::vector<uint8_t> forward_filter(const FilterParams& params, const uint8_t* data, size_t size,
                                    uint32_t file_position) {
  const uint32_t n = static_cast<uint32_t>(size);
  switch (params.kind) {
    case StandardFilter::x86_call:
    case StandardFilter::x86_call_jump: {
      std::vector<uint8_t> m(data, data + size);
      x86_forward(m, file_position, params.kind == StandardFilter::x86_call_jump);
      return m;
    }
    case StandardFilter::ia64_branch: {
      std::vector<uint8_t> m(data, data + size);
      ia64_forward(m, file_position);
      return m;
    }
    case StandardFilter::byte_delta:
      return delta_forward(data, n, params.r0);
    case StandardFilter::rgb_image:
      return rgb_forward(data, n, params.r0, params.r1);
    case StandardFilter::audio_predict:
      return audio_forward(data, n, params.r0);
    case StandardFilter::capital_escape:
      return capital_forward(data, n);
  }
  return std::vector<uint8_t>(data, data + size);
}

}  // namespace jaxpack
