// The packing direction of each built-in filter against the module's
// direction written out plainly here, over the machine memory the module's
// filters see (block at 0, output in place or at L).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "crypt/crc32.h"
#include "runtime/byte_order.h"
#include "tools/jaxpack/filter_programs.h"
#include "tools/jaxpack/filter_selection.h"
#include "tools/jaxpack/filter_transforms.h"

namespace {

using jaxpack::FilterParams;
using jaxpack::StandardFilter;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kMemory = 0x40000;

uint32_t get32(const Bytes& m, uint32_t a) { return load_le32(&m[a]); }
void put32(Bytes& m, uint32_t a, uint32_t v) { store_le32(&m[a], v); }

// What the module's filter makes of a block: L = block.size(), R6 = position.
Bytes unfilter(const FilterParams& f, const Bytes& block, uint32_t position) {
  Bytes m(kMemory + 4, 0xCC);
  const uint32_t L = static_cast<uint32_t>(block.size());
  std::copy(block.begin(), block.end(), m.begin());
  uint32_t out_start = 0, out_length = L;
  const int32_t r0 = static_cast<int32_t>(f.r0), r1 = static_cast<int32_t>(f.r1);
  switch (f.kind) {
    case StandardFilter::x86_call:
    case StandardFilter::x86_call_jump: {
      if (L >= 0x3C000) break;
      const uint8_t second = f.kind == StandardFilter::x86_call_jump ? 0xE9 : 0xE8;
      for (int32_t i = 0; i < static_cast<int32_t>(L) - 4;) {
        const uint8_t b = m[i++];
        if (b != 0xE8 && b != second) continue;
        const int32_t offset = static_cast<int32_t>(position + i);
        const int32_t a = static_cast<int32_t>(get32(m, i));
        if (a < 0 && a + offset >= 0) {
          put32(m, i, static_cast<uint32_t>(a + 0x1000000));
        } else if (a >= 0 && a < 0x1000000) {
          put32(m, i, static_cast<uint32_t>(a - offset));
        }
        i += 4;
      }
      break;
    }
    case StandardFilter::ia64_branch: {
      if (L >= 0x3C000) break;
      static const int masks[16] = {4, 4, 6, 6, 0, 0, 7, 7, 4, 4, 0, 0, 4, 4, 0, 0};
      uint32_t bundle = position >> 4;
      for (int32_t i = 0; i < static_cast<int32_t>(L) - 21; i += 16, bundle++) {
        const int t = (m[i] & 0x1F) - 16;
        if (t < 0) continue;
        for (int s = 0; s < 3; s++) {
          if (!(masks[t] & (1 << s))) continue;
          const int p = 41 * s + 5;
          auto field = [&](int q, int n) { return (get32(m, i + q / 8) >> (q & 7)) & ((1u << n) - 1); };
          if (field(p + 37, 4) != 5) continue;
          const int q = p + 13;
          const uint32_t v = (field(q, 20) - bundle) & 0xFFFFF;
          const uint32_t w = get32(m, i + q / 8);
          put32(m, i + q / 8, (w & ~(0xFFFFFu << (q & 7))) | (v << (q & 7)));
        }
      }
      break;
    }
    case StandardFilter::byte_delta: {
      out_start = L;
      if (L >= 0x1E000) break;
      uint32_t s = 0;
      for (int32_t c = 0; c < r0; c++) {
        uint8_t last = 0;
        for (uint32_t d = L + c; d < 2 * L; d += r0) m[d] = last = static_cast<uint8_t>(last - m[s++]);
      }
      break;
    }
    case StandardFilter::rgb_image: {
      out_start = L;
      if (L >= 0x1E000) break;
      uint8_t* D = &m[L];
      const int w = r0 - 3;
      uint32_t s = 0;
      for (int c = 0; c < 3; c++) {
        int last = 0;
        for (int i = c; i < static_cast<int>(L); i += 3) {
          int predicted = last;
          if (i - w >= 3) {
            const int A = D[i - w], B = D[i - w - 3];
            const int p = last + A - B;
            const int pa = std::abs(p - last), pb = std::abs(p - A), pc = std::abs(p - B);
            predicted = pa <= pb && pa <= pc ? last : pb <= pc ? A : B;
          }
          last = static_cast<uint8_t>(predicted - m[s++]);
          D[i] = static_cast<uint8_t>(last);
        }
      }
      for (int i = r1; i < static_cast<int>(L) - 2; i += 3) {
        const uint8_t g = D[i + 1];
        D[i] = static_cast<uint8_t>(D[i] + g);
        D[i + 2] = static_cast<uint8_t>(D[i + 2] + g);
      }
      break;
    }
    case StandardFilter::audio_predict: {
      out_start = L;
      if (L >= 0x1E000) break;
      uint8_t* D = &m[L];
      uint32_t s = 0;
      for (int c = 0; c < r0; c++) {
        int last_byte = 0, last_delta = 0, D1 = 0, D2 = 0, D3 = 0, K1 = 0, K2 = 0, K3 = 0;
        uint32_t E[7] = {};
        for (uint32_t i = c, n = 0; i < L; i += r0, n++) {
          D3 = D2;
          D2 = last_delta - D1;
          D1 = last_delta;
          const int predicted = ((8 * last_byte + K1 * D1 + K2 * D2 + K3 * D3) >> 3) & 0xFF;
          const uint8_t x = m[s++];
          const uint8_t out = static_cast<uint8_t>(predicted - x);
          D[i] = out;
          last_delta = static_cast<int8_t>(static_cast<uint8_t>(out - last_byte));
          last_byte = out;
          const int e = static_cast<int8_t>(x) * 8;
          const int terms[7] = {e, e - D1, e + D1, e - D2, e + D2, e - D3, e + D3};
          for (int k = 0; k < 7; k++) E[k] += static_cast<uint32_t>(std::abs(terms[k]));
          if ((n & 31) == 0) {
            int k = 0;
            for (int j = 1; j < 7; j++) k = E[j] < E[k] ? j : k;
            for (uint32_t& v : E) v = 0;
            if (k == 1 && K1 >= -16) K1--;
            if (k == 2 && K1 < 16) K1++;
            if (k == 3 && K2 >= -16) K2--;
            if (k == 4 && K2 < 16) K2++;
            if (k == 5 && K3 >= -16) K3--;
            if (k == 6 && K3 < 16) K3++;
          }
        }
      }
      break;
    }
    case StandardFilter::capital_escape: {
      if (L >= 0x1E000) break;
      uint32_t s = 0, d = L;
      while (s < L) {
        uint8_t b = m[s++];
        if (b == 2) {
          b = m[s++];
          if (b != 2) b = static_cast<uint8_t>(b - 32);
        }
        m[d++] = b;
      }
      out_start = L;
      out_length = d - L;
      break;
    }
  }
  return Bytes(m.begin() + out_start, m.begin() + out_start + out_length);
}

Bytes random_bytes(size_t size, uint32_t seed, int alphabet = 256) {
  std::mt19937 rng(seed);
  Bytes out(size);
  for (auto& b : out) b = static_cast<uint8_t>(rng() % alphabet);
  return out;
}

// Code-like bytes: many CALL and JMP opcodes with near and far targets.
Bytes code_bytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out;
  while (out.size() < size) {
    const uint32_t pick = rng() % 8;
    if (pick < 3) {
      out.push_back(pick == 0 ? 0xE9 : 0xE8);
      const int32_t values[] = {static_cast<int32_t>(rng() % 0x4000) - 0x2000,
                                -1,
                                0,
                                0x00FFFFFF,
                                0x01000000,
                                static_cast<int32_t>(rng()),
                                -static_cast<int32_t>(rng() % 0x2000000)};
      const uint32_t v = static_cast<uint32_t>(values[rng() % 7]);
      for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    } else {
      out.push_back(static_cast<uint8_t>(rng()));
    }
  }
  out.resize(size);
  return out;
}

// IA-64 bundles: branch templates with the branch opcode 5 in the slots.
Bytes ia64_bytes(size_t size, uint32_t seed) {
  Bytes out = random_bytes(size, seed);
  std::mt19937 rng(seed + 1);
  for (size_t i = 0; i + 16 <= size; i += 16) {
    out[i] = static_cast<uint8_t>((out[i] & 0xE0) | (16 + rng() % 16));
    for (int s = 0; s < 3; s++) {
      if (rng() % 4 == 0) continue;
      const int q = 41 * s + 5 + 37;
      if (i + q / 8 + 4 > size) continue;
      uint32_t w = get32(out, static_cast<uint32_t>(i + q / 8));
      w = (w & ~(0xFu << (q & 7))) | (5u << (q & 7));
      put32(out, static_cast<uint32_t>(i + q / 8), w);
    }
  }
  return out;
}

Bytes text_bytes(size_t size, uint32_t seed) {
  static const char* words[] = {"The ", "the ", "Window ", "of ", "\x02", "A", "z", "Zed ", "\n", "MAX "};
  std::mt19937 rng(seed);
  Bytes out;
  while (out.size() < size) {
    const std::string w = words[rng() % 10];
    out.insert(out.end(), w.begin(), w.end());
  }
  out.resize(size);
  return out;
}

struct Case {
  const char* name;
  FilterParams params;
  Bytes (*make)(size_t, uint32_t);
};

Bytes any_bytes(size_t size, uint32_t seed) { return random_bytes(size, seed); }
Bytes smooth_bytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out(size);
  int v = 128;
  for (auto& b : out) b = static_cast<uint8_t>(v += static_cast<int>(rng() % 9) - 4);
  return out;
}

const Case kCases[] = {
    {"x86_call", {StandardFilter::x86_call}, code_bytes},
    {"x86_call_jump", {StandardFilter::x86_call_jump}, code_bytes},
    {"ia64_branch", {StandardFilter::ia64_branch}, ia64_bytes},
    {"byte_delta_1", {StandardFilter::byte_delta, 1}, smooth_bytes},
    {"byte_delta_3", {StandardFilter::byte_delta, 3}, any_bytes},
    {"rgb_image", {StandardFilter::rgb_image, 3 * 17 + 3, 0}, smooth_bytes},
    {"rgb_image_red_at_2", {StandardFilter::rgb_image, 3 * 5 + 3, 2}, any_bytes},
    {"audio_predict_2", {StandardFilter::audio_predict, 2}, smooth_bytes},
    {"audio_predict_1", {StandardFilter::audio_predict, 1}, any_bytes},
    {"capital_escape", {StandardFilter::capital_escape}, text_bytes},
};

TEST(FilterTransforms, EachFilterUndoesItsForwardTransform) {
  const size_t sizes[] = {0, 1, 4, 5, 9, 21, 22, 37, 1000, 70001};
  const uint32_t positions[] = {0, 3, 0x12345, 0xFFFFF0};
  for (const Case& c : kCases) {
    for (const size_t size : sizes) {
      for (const uint32_t position : positions) {
        SCOPED_TRACE(std::string(c.name) + " size " + std::to_string(size) + " at " +
                     std::to_string(position));
        const Bytes data = c.make(size, static_cast<uint32_t>(size * 7 + position));
        const Bytes packed = jaxpack::forward_filter(c.params, data.data(), data.size(), position);
        ASSERT_LT(packed.size(), jaxpack::filter_length_limit(c.params.kind));
        if (size >= 1000) {
          EXPECT_NE(packed, data) << "the transform did nothing";
        }
        EXPECT_EQ(unfilter(c.params, packed, position), data);
      }
    }
  }
}

TEST(FilterTransforms, KnownBlocks) {
  struct Known {
    FilterParams params;
    Bytes data;
    uint32_t position;
    Bytes packed;
  };
  const Known known[] = {
      // A CALL at offset 0 to +0x0F: the address counts from offset 1.
      {{StandardFilter::x86_call}, {0xE8, 0x0F, 0, 0, 0, 0x90}, 0, {0xE8, 0x10, 0, 0, 0, 0x90}},
      // A target just below 2^24 with offset 1 goes negative.
      {{StandardFilter::x86_call},
       {0x90, 0xE8, 0xFF, 0xFF, 0xFF, 0x00, 0x90},
       1,
       {0x90, 0xE8, 0xFF, 0xFF, 0xFF, 0xFF, 0x90}},
      // An opcode in the last four bytes is left alone.
      {{StandardFilter::x86_call}, {0x90, 0x90, 0xE8, 1, 2, 3}, 0, {0x90, 0x90, 0xE8, 1, 2, 3}},
      // JMP only for the jump variant.
      {{StandardFilter::x86_call}, {0xE9, 5, 0, 0, 0, 0}, 0, {0xE9, 5, 0, 0, 0, 0}},
      {{StandardFilter::x86_call_jump}, {0xE9, 5, 0, 0, 0, 0}, 0, {0xE9, 6, 0, 0, 0, 0}},
      {{StandardFilter::byte_delta, 2}, {0xFF, 0xFD, 0xFD, 0xF9}, 0, {1, 2, 3, 4}},
      {{StandardFilter::capital_escape}, {0x61, 0x41, 0x02}, 0, {0x61, 0x02, 0x61, 0x02, 0x02}},
  };
  for (const Known& k : known) {
    EXPECT_EQ(jaxpack::forward_filter(k.params, k.data.data(), k.data.size(), k.position), k.packed);
    EXPECT_EQ(unfilter(k.params, k.packed, k.position), k.data);
  }
}

TEST(FilterTransforms, BlocksStayBelowTheLimitEvenWhenEscapesDoubleThem) {
  const Bytes capitals(300000, 'Q');
  jaxpack::FilterChoice choice;
  choice.chain = {{StandardFilter::capital_escape}, {StandardFilter::byte_delta, 1}};
  const jaxpack::FilteredFile f = jaxpack::apply_filters(choice, capitals.data(), capitals.size());
  ASSERT_EQ(f.blocks.size() % 2, 0u);
  Bytes out;
  for (size_t i = 0; i < f.blocks.size(); i += 2) {
    const jaxpack::LzFilterBlock& delta = f.blocks[i];
    const jaxpack::LzFilterBlock& escape = f.blocks[i + 1];
    ASSERT_EQ(delta.start, escape.start);
    ASSERT_LT(delta.length, 0x1E000u);
    const Bytes window(f.bytes.begin() + delta.start, f.bytes.begin() + delta.start + delta.length);
    const Bytes undone = unfilter(escape.params, unfilter(delta.params, window, 0), 0);
    out.insert(out.end(), undone.begin(), undone.end());
  }
  EXPECT_EQ(out, capitals);
}

TEST(FilterPrograms, HaveTheLengthCrcAndCheckByteTheModuleLooksFor) {
  for (int k = 1; k <= 7; k++) {
    SCOPED_TRACE(k);
    const auto kind = static_cast<StandardFilter>(k);
    const Bytes& program = jaxpack::standard_filter_program(kind);
    const auto id = jaxpack::standard_program_id(kind);
    ASSERT_EQ(program.size(), id.length);
    EXPECT_EQ(~crc32_update(0xFFFFFFFF, program.data(), static_cast<uint32_t>(program.size())), id.crc);
    uint8_t check = 0;
    for (size_t i = 1; i < program.size(); i++) check ^= program[i];
    EXPECT_EQ(program[0], check);
  }
  EXPECT_EQ(jaxpack::standard_program_id(StandardFilter::byte_delta).length, 29u);
  EXPECT_EQ(jaxpack::standard_program_id(StandardFilter::rgb_image).crc, 0x1C2C5DC8u);
}

}  // namespace
