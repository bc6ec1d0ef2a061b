// The packing direction of each built-in filter against the module's own
// filter code as the inverse, over the machine memory the module's filters
// see (block at 0, output in place or at L).
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "crypt/crc32.h"
#include "runtime/byte_order.h"
#include "tools/jaxpack/filter_programs.h"
#include "tools/jaxpack/filter_selection.h"
#include "tools/jaxpack/filter_transforms.h"
#include "unpack/standard_filters.h"

namespace {

using jaxpack::FilterParams;
using jaxpack::StandardFilter;
using Bytes = std::vector<uint8_t>;

// Reads and writes a little-endian 32-bit word at byte a; a + 4 must not pass the end of m.
uint32_t get32(const Bytes& m, uint32_t a) { return load_le32(&m[a]); }
void put32(Bytes& m, uint32_t a, uint32_t v) { store_le32(&m[a], v); }

// What the module's filter makes of a block, run as its filter machine runs
// it: the block at 0 in the machine's memory, L = block.size() in R4, the
// position in R6, the record's registers in R0 and R1, and the output where
// the global area says (first set to the block, as the scheduler does).
Bytes unfilter(const FilterParams& f, const Bytes& block, uint32_t position) {
  // The memory is filled with 0xCC rather than zero, so bytes the filter never writes do not pass
  // for zero output.
  Bytes m(kFilterMemorySize + 4, 0xCC);
  const uint32_t L = static_cast<uint32_t>(block.size());
  std::copy(block.begin(), block.end(), m.begin());
  // The output is first set to the whole block in place (start 0, length L); a filter that writes
  // its result elsewhere, such as at L, rewrites these two words.
  put32(m, kGlobalOutputLength, L);
  put32(m, kGlobalOutputStart, 0);
  // Registers R0 to R7 in order: the record's two parameters, L in R4, the file position in R6 and
  // the memory size in R7.
  const uint32_t registers[8] = {f.r0, f.r1, 0, 0, L, 0, position, kFilterMemorySize};
  run_standard_filter(static_cast<uint32_t>(f.kind), m.data(), registers);
  // Both words are masked as the module masks them, so a filter's output bounds fall inside the
  // memory.
  const uint32_t out_start = get32(m, kGlobalOutputStart) & kFilterMemoryMask;
  const uint32_t out_length = get32(m, kGlobalOutputLength) & kFilterMemoryMask;
  return Bytes(m.begin() + out_start, m.begin() + out_start + out_length);
}

// alphabet limits each byte to 0..alphabet-1; the default 256 gives any byte.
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
    // Three picks in eight write an opcode (one of those three a JMP, 0xE9, the rest CALL, 0xE8);
    // the operand comes from edge values: -1, 0, just below and at 2^24, and far negative targets.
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
  // Cutting to size can leave an opcode with fewer than four operand bytes at the very end.
  out.resize(size);
  return out;
}

// IA-64 bundles: branch templates with the branch opcode 5 in the slots.
Bytes ia64_bytes(size_t size, uint32_t seed) {
  Bytes out = random_bytes(size, seed);
  std::mt19937 rng(seed + 1);
  // In each 16-byte bundle the low five bits of byte 0 are set to 16..31 and the top three kept;
  // then three slots in four get the value 5 in the 4-bit field at bit 41*s + 5 + 37.
  for (size_t i = 0; i + 16 <= size; i += 16) {
    out[i] = static_cast<uint8_t>((out[i] & 0xE0) | (16 + rng() % 16));
    for (int s = 0; s < 3; s++) {
      if (rng() % 4 == 0) continue;
      const int q = 41 * s + 5 + 37;
      // For s = 2, q = 124, so the word starts at byte 15 with shift 4 and reaches three bytes
      // into the next bundle; in the final bundle that can run past the end, so the slot is
      // skipped.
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
    // The words mix capitals, lower case and the 0x02 byte, so capital_escape meets both letters
    // to escape and bytes that need escaping themselves.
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

// Wraps random_bytes to match the two-argument pointer in Case, since a default argument does not
// carry through a function pointer.
Bytes any_bytes(size_t size, uint32_t seed) { return random_bytes(size, seed); }
Bytes smooth_bytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out(size);
  int v = 128;
  // A random walk with steps of -4..4 from 128, wrapping modulo 256.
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
  // 0xFFFFF0 puts blocks just below 2^24, where the x86 filters' address arithmetic wraps.
  const uint32_t positions[] = {0, 3, 0x12345, 0xFFFFF0};
  for (const Case& c : kCases) {
    for (const size_t size : sizes) {
      for (const uint32_t position : positions) {
        SCOPED_TRACE(std::string(c.name) + " size " + std::to_string(size) + " at " +
                     std::to_string(position));
        // The seed changes with both size and position, so each combination gets different data.
        const Bytes data = c.make(size, static_cast<uint32_t>(size * 7 + position));
        const Bytes packed = jaxpack::forward_filter(c.params, data.data(), data.size(), position);
        ASSERT_LT(packed.size(), jaxpack::filter_length_limit(c.params.kind));
        // Only larger inputs must change; a tiny block may hold nothing the filter touches.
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
  // capital_escape turns each capital into two bytes (as 'A' becomes 0x61 0x02 above), so 300000
  // 'Q's become 600000 bytes that apply_filters must still split into blocks under the limit.
  const Bytes capitals(300000, 'Q');
  jaxpack::FilterChoice choice;
  choice.chain = {{StandardFilter::capital_escape}, {StandardFilter::byte_delta, 1}};
  const jaxpack::FilteredFile f = jaxpack::apply_filters(choice, capitals.data(), capitals.size());
  // Each block carries two records at the same start: delta first, escape second.
  ASSERT_EQ(f.blocks.size() % 2, 0u);
  Bytes out;
  for (size_t i = 0; i < f.blocks.size(); i += 2) {
    const jaxpack::LzFilterBlock& delta = f.blocks[i];
    const jaxpack::LzFilterBlock& escape = f.blocks[i + 1];
    ASSERT_EQ(delta.start, escape.start);
    // Each filtered block must be shorter than 0x1E000 bytes, even after the escapes double it.
    ASSERT_LT(delta.length, 0x1E000u);
    const Bytes window(f.bytes.begin() + delta.start, f.bytes.begin() + delta.start + delta.length);
    // Delta is undone first, then the escape, the reverse of packing; appending each result in
    // block order rebuilds the input.
    const Bytes undone = unfilter(escape.params, unfilter(delta.params, window, 0), 0);
    out.insert(out.end(), undone.begin(), undone.end());
  }
  EXPECT_EQ(out, capitals);
}

TEST(FilterPrograms, HaveTheLengthCrcAndCheckByteTheModuleLooksFor) {
  // Kinds 1 through 7 are the built-in filters.
  for (int k = 1; k <= 7; k++) {
    SCOPED_TRACE(k);
    const auto kind = static_cast<StandardFilter>(k);
    const Bytes& program = jaxpack::standard_filter_program(kind);
    const auto id = jaxpack::standard_program_id(kind);
    ASSERT_EQ(program.size(), id.length);
    // The CRC-32 starts from all ones and is complemented at the end.
    EXPECT_EQ(~crc32_update(0xFFFFFFFF, program.data(), static_cast<uint32_t>(program.size())), id.crc);
    uint8_t check = 0;
    // Byte 0 must equal the XOR of every later byte of the program.
    for (size_t i = 1; i < program.size(); i++) check ^= program[i];
    EXPECT_EQ(program[0], check);
  }
  // Two fixed values pin the ids themselves, not just their agreement with the programs.
  EXPECT_EQ(jaxpack::standard_program_id(StandardFilter::byte_delta).length, 29u);
  EXPECT_EQ(jaxpack::standard_program_id(StandardFilter::rgb_image).crc, 0x1C2C5DC8u);
}

}  // namespace
