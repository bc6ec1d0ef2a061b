#include "unpack/standard_filters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/unpack/filter_test_support.h"
#include "unpack/filter_machine.h"

namespace {

// A zeroed machine memory with the block at address 0 and the output fields
// as the scheduler sets them (length = block length, start 0).
struct Memory {
  explicit Memory(const std::vector<uint8_t>& block) : bytes(kFilterMemorySize + 4, 0) {
    std::copy(block.begin(), block.end(), bytes.begin());
    const uint32_t length = static_cast<uint32_t>(block.size());
    std::memcpy(&bytes[kGlobalOutputLength], &length, 4);
  }
  std::vector<uint8_t> output() const {
    const uint32_t length = load_le32(&bytes[kGlobalOutputLength]);
    const uint32_t start = load_le32(&bytes[kGlobalOutputStart]);
    return std::vector<uint8_t>(bytes.begin() + start, bytes.begin() + start + length);
  }
  uint8_t* data() { return bytes.data(); }
  std::vector<uint8_t> bytes;
};

std::vector<uint8_t> filtered(int number, const std::vector<uint8_t>& block, uint32_t r0 = 0, uint32_t r1 = 0,
                              uint32_t file_pos = 0) {
  Memory m(block);
  const uint32_t regs[8] = {r0, r1,       0,      kGlobalArea, static_cast<uint32_t>(block.size()),
                            0,  file_pos, 0x40000};
  run_standard_filter(static_cast<uint32_t>(number), m.data(), regs);
  return m.output();
}

using Bytes = std::vector<uint8_t>;

TEST(StandardFilters, EdgeCases) {
  const Bytes pad(8, 0x90);
  auto with_pad = [&](Bytes b) {
    b.insert(b.end(), pad.begin(), pad.end());
    return b;
  };
  // x86: the address becomes relative to the byte after the opcode.
  EXPECT_EQ(filtered(1, with_pad({0xE8, 0x10, 0, 0, 0})), with_pad({0xE8, 0x0F, 0, 0, 0}));
  EXPECT_EQ(filtered(1, with_pad({0xE8, 0xFF, 0xFF, 0xFF, 0xFF})), with_pad({0xE8, 0xFF, 0xFF, 0xFF, 0x00}));
  EXPECT_EQ(filtered(1, with_pad({0xE8, 0, 0, 0, 1})), with_pad({0xE8, 0, 0, 0, 1}));
  EXPECT_EQ(filtered(1, with_pad({0xE8, 0x10, 0, 0, 0}), 0, 0, 0x100),
            with_pad({0xE8, 0x0F, 0xFF, 0xFF, 0xFF}));
  // Only the call filter leaves jumps alone.
  EXPECT_EQ(filtered(1, with_pad({0xE9, 0x10, 0, 0, 0})), with_pad({0xE9, 0x10, 0, 0, 0}));
  EXPECT_EQ(filtered(2, with_pad({0xE9, 0x10, 0, 0, 0})), with_pad({0xE9, 0x0F, 0, 0, 0}));
  // An opcode byte within the last four bytes is not converted.
  EXPECT_EQ(filtered(1, {1, 2, 3, 0xE8, 0x10, 0, 0}), Bytes({1, 2, 3, 0xE8, 0x10, 0, 0}));
  EXPECT_EQ(filtered(1, {0xE8, 0x10, 0, 0}), Bytes({0xE8, 0x10, 0, 0}));

  // Byte delta reads the input in order, one channel after the other.
  EXPECT_EQ(filtered(6, {1, 2, 3, 4}, 2), Bytes({0xFF, 0xFD, 0xFD, 0xF9}));
  EXPECT_EQ(filtered(6, {1, 2, 3}, 1), Bytes({0xFF, 0xFD, 0xFA}));

  // Escaped capitals: 2 2 is a 2, 2 x is x - 32.
  EXPECT_EQ(filtered(7, {0x61, 0x02, 0x61, 0x02, 0x02}), Bytes({0x61, 0x41, 0x02}));
  EXPECT_EQ(filtered(7, {}), Bytes());

  // Image: with a width the block does not reach, a per-colour delta, then
  // green added to red and blue.
  EXPECT_EQ(filtered(4, {0xFF, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA}, 6, 0), Bytes({4, 3, 8, 10, 7, 18}));
  // Audio: the first sample of a channel is predicted 0, the second from
  // the first.
  EXPECT_EQ(filtered(5, {0xF8, 0x00}, 1), Bytes({8, 8}));
}

// Blocks at the size limit pass unchanged (the second-half filters still
// point the output at L, and the escape filter leaves the fields alone).
TEST(StandardFilters, BlocksAtTheSizeLimitAreLeftAlone) {
  const struct {
    int number;
    uint32_t limit;
  } cases[] = {{1, 0x3C000}, {2, 0x3C000}, {3, 0x3C000}, {4, 0x1E000},
               {5, 0x1E000}, {6, 0x1E000}, {7, 0x1E000}};
  for (const auto& c : cases) {
    Bytes block(c.limit, 0xE8);
    for (size_t i = 0; i < block.size(); i += 7) block[i] = 2;
    Memory m(block);
    const uint32_t regs[8] = {3, 0, 0, kGlobalArea, c.limit, 0, 0, 0x40000};
    run_standard_filter(static_cast<uint32_t>(c.number), m.data(), regs);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), m.bytes.begin())) << c.number;
    EXPECT_EQ(load_le32(&m.bytes[kGlobalOutputLength]), c.limit) << c.number;
    const uint32_t start = c.number >= 4 && c.number <= 6 ? c.limit : 0;
    EXPECT_EQ(load_le32(&m.bytes[kGlobalOutputStart]), start) << c.number;
  }
}

// The 20-bit address of an IA-64 branch slot becomes relative to its bundle
// (the file position over 16).
TEST(StandardFilters, Ia64BranchSlots) {
  auto field = [](const Bytes& b, size_t bundle, uint32_t bit, uint32_t width) {
    const uint32_t word = load_le32(&b[bundle * 16 + bit / 8]);
    return (word >> (bit & 7)) & ((1u << width) - 1);
  };
  auto set_field = [](Bytes& b, size_t bundle, uint32_t bit, uint32_t width, uint32_t value) {
    uint32_t word = load_le32(&b[bundle * 16 + bit / 8]);
    const uint32_t mask = ((1u << width) - 1) << (bit & 7);
    word = (word & ~mask) | ((value << (bit & 7)) & mask);
    std::memcpy(&b[bundle * 16 + bit / 8], &word, 4);
  };
  Bytes block(16 * 4 + 8, 0);
  // Bundle 0: template 0x10 (slot 2 only) with a branch opcode in slot 2.
  block[0] = 0x10;
  set_field(block, 0, 87 + 37, 4, 5);
  set_field(block, 0, 87 + 13, 20, 0x12345);
  // Bundle 1: template 0x16 (all slots); slot 0 a branch, slot 1 not.
  block[16] = 0x16;
  set_field(block, 1, 5 + 37, 4, 5);
  set_field(block, 1, 5 + 13, 20, 0x00003);
  set_field(block, 1, 46 + 37, 4, 4);
  set_field(block, 1, 46 + 13, 20, 0x77777);
  // Bundle 2: template 0x04 (below 0x10): untouched.
  block[32] = 0x04;
  set_field(block, 2, 87 + 37, 4, 5);
  set_field(block, 2, 87 + 13, 20, 0x55555);

  const Bytes out = filtered(3, block, 0, 0, 0x100);  // first bundle number 0x10
  EXPECT_EQ(field(out, 0, 87 + 13, 20), 0x12345u - 0x10);
  EXPECT_EQ(field(out, 0, 87 + 37, 4), 5u);
  EXPECT_EQ(field(out, 1, 5 + 13, 20), (0x00003u - 0x11) & 0xFFFFF);
  EXPECT_EQ(field(out, 1, 46 + 13, 20), 0x77777u);
  EXPECT_EQ(field(out, 2, 87 + 13, 20), 0x55555u);
  EXPECT_EQ(out[0], 0x10);
}

// Parameters no packer writes (widths below 3, a final pass starting before
// the block, channel counts beyond the block) keep every access inside the
// machine memory, and finish quickly.
TEST(StandardFilters, OddParametersStayInsideTheMemory) {
  Bytes block(3000);
  for (size_t i = 0; i < block.size(); i++) block[i] = static_cast<uint8_t>(i * 31 + 7);
  const uint32_t odd[] = {0, 1, 2, 3, 0x80000000u, 0xFFFFFFFFu, 2999, 3000, 3001};
  for (uint32_t r0 : odd) {
    for (uint32_t r1 : odd) {
      for (int number : {4, 5, 6}) {
        Memory m(block);
        const uint32_t regs[8] = {r0, r1, 0, kGlobalArea, 3000, 0, 0xFFFFFFF0u, 0x40000};
        run_standard_filter(static_cast<uint32_t>(number), m.data(), regs);
      }
    }
  }
  for (uint32_t pos : {0u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    for (int number : {1, 2, 3}) {
      Memory m(block);
      const uint32_t regs[8] = {0, 0, 0, kGlobalArea, 3000, 0, pos, 0x40000};
      run_standard_filter(static_cast<uint32_t>(number), m.data(), regs);
    }
  }
}

// Plain transcriptions of the image and audio filters, one colour or channel
// after the other, against which the native routines (which decode colours
// and channels side by side) are held.
void reference_rgb(uint8_t* m, uint32_t length, uint32_t r0, uint32_t r1) {
  std::memcpy(m + kGlobalOutputStart, &length, 4);
  const int64_t w = static_cast<int32_t>(r0 - 3);
  auto d = [&](int64_t i) -> uint8_t& { return m[static_cast<uint32_t>(length + i) & kFilterMemoryMask]; };
  uint32_t s = 0;
  for (uint32_t c = 0; c < 3; c++) {
    int last = 0;
    for (int64_t i = c; i < length; i += 3) {
      int predicted = last;
      if (i - w >= 3) {
        const int a = d(i - w), b = d(i - w - 3);
        const int p = last + a - b;
        const int pa = std::abs(p - last), pb = std::abs(p - a), pc = std::abs(p - b);
        predicted = pa <= pb && pa <= pc ? last : pb <= pc ? a : b;
      }
      last = (predicted - m[s++]) & 0xFF;
      d(i) = static_cast<uint8_t>(last);
    }
  }
  for (int64_t i = static_cast<int32_t>(r1); i < static_cast<int64_t>(length) - 2; i += 3) {
    if (i < 0) continue;
    d(i) = static_cast<uint8_t>(d(i) + d(i + 1));
    d(i + 2) = static_cast<uint8_t>(d(i + 2) + d(i + 1));
  }
}

void reference_audio(uint8_t* m, uint32_t length, uint32_t channels) {
  std::memcpy(m + kGlobalOutputStart, &length, 4);
  uint32_t s = 0;
  for (uint32_t c = 0; c < channels && c < length; c++) {
    int last_byte = 0, last_delta = 0, d1 = 0, d2 = 0, d3 = 0, k1 = 0, k2 = 0, k3 = 0;
    uint32_t err[7] = {};
    for (uint32_t i = c, n = 0; i < length; i += channels, n++) {
      d3 = d2;
      d2 = last_delta - d1;
      d1 = last_delta;
      const int predicted = ((8 * last_byte + k1 * d1 + k2 * d2 + k3 * d3) >> 3) & 0xFF;
      const int x = m[s++];
      const int out = (predicted - x) & 0xFF;
      m[length + i] = static_cast<uint8_t>(out);
      last_delta = static_cast<int8_t>(out - last_byte);
      last_byte = out;
      const int e = static_cast<int8_t>(x) * 8;
      const int deltas[7] = {0, -d1, d1, -d2, d2, -d3, d3};
      for (int k = 0; k < 7; k++) err[k] += static_cast<uint32_t>(std::abs(e + deltas[k]));
      if ((n & 31) == 0) {
        int best = 0;
        for (int k = 1; k < 7; k++) {
          if (err[k] < err[best]) best = k;
        }
        std::memset(err, 0, sizeof err);
        int* weight[7] = {nullptr, &k1, &k1, &k2, &k2, &k3, &k3};
        if (best > 0 && best % 2 == 1 && *weight[best] >= -16) --*weight[best];
        if (best > 0 && best % 2 == 0 && *weight[best] < 16) ++*weight[best];
      }
    }
  }
}

TEST(StandardFilters, ImageAndAudioMatchPlainTranscriptions) {
  uint32_t seed = 77;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int round = 0; round < 60; round++) {
    const uint32_t length = round < 10 ? round : next() % 20000;
    Bytes block(length);
    // Smooth samples with noise, so the predictors take every branch.
    for (uint32_t i = 0; i < length; i++) block[i] = static_cast<uint8_t>((i / 7) + (next() % 9));
    const uint32_t widths[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 12, 30, 31, 300, 1920, 0xFFFFFFFFu};
    const uint32_t r0 = widths[next() % 15] + 3;
    const uint32_t r1 = next() % 4 == 0 ? 0xFFFFFFFEu : next() % 4;
    Memory ours(block), plain(block);
    rgb_image(ours.data(), length, r0, r1);
    reference_rgb(plain.data(), length, r0, r1);
    EXPECT_TRUE(ours.bytes == plain.bytes) << "image, length " << length << " width+3 " << r0 << " r1 " << r1;

    const uint32_t channels = round % 3 == 0 ? 1 + next() % 8 : 1 + round % 4;
    Memory ours_audio(block), plain_audio(block);
    audio_predict(ours_audio.data(), length, channels);
    reference_audio(plain_audio.data(), length, channels);
    EXPECT_TRUE(ours_audio.bytes == plain_audio.bytes)
        << "audio, length " << length << " channels " << channels;
  }
}

// The same filters written in the machine's own instructions, the way their
// programs do it.
const char* const kByteDeltaProgram = R"(
    mov [0x3c020], r4        ; the output goes behind the block
    cmp r4, 0x1e000
    jae done
    mov r1, 0                ; source position
    mov r2, 0                ; channel
  channel:
    cmp r2, r0
    jae done
    mov r5, 0                ; last byte
    mov r3, r4
    add r3, r2               ; destination L + channel
    mov r6, r4
    add r6, r4               ; end 2L
  byte:
    cmp r3, r6
    jae next_channel
    sub.b r5, [r1]
    inc r1
    mov.b [r3], r5
    add r3, r0
    jmp byte
  next_channel:
    inc r2
    jmp channel
  done:
    ret
)";

const char* const kX86CallProgram = R"(
    cmp r4, 0x3c000
    jae done
    cmp r4, 5
    jb done
    mov r0, 0                ; position
    mov r2, r4
    sub r2, 4                ; end
  scan:
    cmp r0, r2
    jae done
    movzx r1, [r0]
    inc r0
    cmp r1, 0xe8
    jnz scan
    mov r3, r6
    add r3, r0               ; file offset of the address
    mov r1, [r0]
    test r1, r1
    js negative
    cmp r1, 0x1000000
    jae skip
    sub r1, r3
    mov [r0], r1
    jmp skip
  negative:
    mov r5, r1
    add r5, r3
    js skip
    add r1, 0x1000000
    mov [r0], r1
  skip:
    add r0, 4
    jmp scan
  done:
    ret
)";

struct MachineOutput {
  Bytes bytes;
  uint32_t start;
};

MachineOutput run_on_machine(FilterMachine& machine, FilterProgram& program, const Bytes& block, uint32_t r0,
                             uint32_t file_pos) {
  machine.ensure_memory();
  if (!block.empty()) std::memcpy(machine.memory(), block.data(), block.size());
  const uint32_t length = static_cast<uint32_t>(block.size());
  const uint32_t regs[7] = {r0, 0, 0, kGlobalArea, length, 0, file_pos};
  uint8_t global[64] = {};
  std::memcpy(global, regs, sizeof regs);
  std::memcpy(global + 0x1C, &length, 4);
  const FilterMachine::Output out = machine.execute_filter(regs, global, 64, nullptr, 0, program);
  const uint8_t* mem = machine.memory();
  return {Bytes(mem + out.start, mem + out.start + out.length), out.start};
}

TEST(StandardFilters, NativeRoutinesMatchInterpretedPrograms) {
  const struct {
    int number;
    const char* source;
  } filters[] = {{6, kByteDeltaProgram}, {1, kX86CallProgram}};
  uint32_t seed = 0xC0FFEE;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (const auto& f : filters) {
    FilterMachine machine;
    FilterProgram interpreted;
    FilterProgram native;
    const Bytes source = assemble(f.source);
    const Bytes stand_in = standard_program_stand_in(f.number);
    machine.parse_program(source.data(), static_cast<int32_t>(source.size()), interpreted);
    machine.parse_program(stand_in.data(), static_cast<int32_t>(stand_in.size()), native);
    ASSERT_EQ(native.instructions[0].opcode, kOpStdFilter);
    ASSERT_NE(interpreted.instructions[0].opcode, kOpStdFilter);
    for (uint32_t length : {0u, 1u, 4u, 5u, 6u, 9u, 100u, 4096u, 65536u, 0x1E000u, 0x3BFFFu}) {
      Bytes block(length);
      for (uint8_t& b : block) {
        const uint32_t r = next();
        // Plenty of opcode bytes, and addresses near the interesting limits.
        b = (r & 7) == 0 ? 0xE8 : (r & 7) == 1 ? 0xFF : (r & 7) == 2 ? 0x00 : static_cast<uint8_t>(r >> 4);
      }
      const uint32_t channels = 1 + next() % 5;
      const uint32_t file_pos = next() % 3 == 0 ? 0xFFFFFF00u + next() % 256 : next();
      const MachineOutput a = run_on_machine(machine, native, block, channels, file_pos);
      const MachineOutput b = run_on_machine(machine, interpreted, block, channels, file_pos);
      EXPECT_EQ(a.start, b.start) << f.number << " length " << length;
      EXPECT_TRUE(a.bytes == b.bytes) << f.number << " length " << length;
    }
    EXPECT_NE(interpreted.instructions[0].opcode, kOpRet) << "the program ran out of budget";
  }
}

}  // namespace
