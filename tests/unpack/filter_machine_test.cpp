/*
 * Tests FilterMachine by assembling source with the support assembler, parsing it into a
 * FilterProgram and running it once. Each run gets seven starting registers, a zeroed 64-byte
 * global area and the program's static data. VmRun keeps the machine, the program and the output,
 * so checks can read registers, flags and the 256 KB memory after the run. Beyond single
 * instructions, the tests cover jump-immediate conversion, the check byte, recognition of standard
 * programs, the step budget, and staying in bounds on random input.
 */
#include "unpack/filter_machine.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/unpack/filter_test_support.h"

namespace {

// One machine, one program, one run with a zeroed 64-byte global area.
struct VmRun {
  FilterMachine machine;
  FilterProgram program;
  FilterMachine::Output out;

  uint8_t* mem() { return machine.memory(); }
  uint32_t r(int i) const { return machine.registers[i]; }
};

// ensure_memory must come before prepare, which writes into machine memory, and before
// execute_filter. regs supplies R0 to R6; the machine sets R7 itself.
std::unique_ptr<VmRun> run_bytes(const std::vector<uint8_t>& bytes, std::array<uint32_t, 7> regs = {},
                                 std::function<void(uint8_t*)> prepare = nullptr) {
  auto run = std::make_unique<VmRun>();
  run->machine.ensure_memory();
  run->machine.parse_program(bytes.data(), static_cast<int32_t>(bytes.size()), run->program);
  if (prepare) prepare(run->mem());
  uint8_t global[64] = {};
  run->out = run->machine.execute_filter(regs.data(), global, 64, run->program.static_data.data(),
                                         run->program.static_data.length(), run->program);
  return run;
}

std::unique_ptr<VmRun> run_source(const std::string& source, std::array<uint32_t, 7> regs = {},
                                  std::function<void(uint8_t*)> prepare = nullptr) {
  return run_bytes(assemble(source), regs, prepare);
}

constexpr uint32_t C = FilterMachine::kFlagCarry;
constexpr uint32_t Z = FilterMachine::kFlagZero;
constexpr uint32_t S = FilterMachine::kFlagSign;

struct VmCase {
  const char* name;
  const char* source;
  std::array<uint32_t, 7> regs;
  std::function<void(VmRun&)> check;
};

// Programs that end by their closing RET; each case checks the registers,
// flags and memory they leave.
TEST(FilterMachine, InstructionTable) {
  // In each case the flags are those left by the last instruction that set them.
  const VmCase cases[] = {
      {"cmp equal sets Z only", "mov r0, 7\ncmp r0, 7", {}, [](VmRun& v) { EXPECT_EQ(v.machine.flags, Z); }},
      {"cmp below sets C and S",
       "mov r0, 1\ncmp r0, 2",
       {},
       [](VmRun& v) { EXPECT_EQ(v.machine.flags, C | S); }},
      {"add that wraps sets C",
       "mov r0, 0xffffffff\nadd r0, 2",
       {},
       [](VmRun& v) {
         // 0xFFFFFFFF + 2 = 0x1_00000001, which keeps the low 32 bits, 1, and sets the carry.
         EXPECT_EQ(v.r(0), 1u);
         EXPECT_EQ(v.machine.flags, C);
       }},
      {"byte add of ff and 1 stores 0 without Z",
       "mov r0, 0x12345600\nmov.b r0, 0xff\nadd.b r0, 1",
       {},
       [](VmRun& v) {
         // Only the low byte takes part: 0xFF + 1 stores 0x00 there and leaves the upper bytes
         // 0x123456 untouched.
         EXPECT_EQ(v.r(0), 0x12345600u);
         EXPECT_EQ(v.machine.flags, 0u);
       }},
      {"byte dec of 0 stores ff and sets S",
       "mov r1, 0x100\ndec.b r1",
       {},
       [](VmRun& v) {
         // The low byte 0x00 becomes 0xFF, the 0x1 above it stays, and S comes from bit 7 of the
         // byte.
         EXPECT_EQ(v.r(1), 0x1FFu);
         EXPECT_EQ(v.machine.flags, S);
       }},
      {"byte mov to memory writes one byte",
       "mov [r1], 0xaabbccdd\nmov.b [r1], 0x11",
       {0, 0x100},
       [](VmRun& v) { EXPECT_EQ(load_le32(v.mem() + 0x100), 0xaabbcc11u); }},
      {"inc to zero sets Z and clears C",
       "mov r0, 1\ncmp r0, 2\nmov r0, -1\ninc r0",
       {},
       [](VmRun& v) { EXPECT_EQ(v.machine.flags, Z); }},
      {"sub, xor, and, or, test",
       "mov r0, 10\nsub r0, 3\nmov r1, 0xf0\nxor r1, 0xff\nmov r2, 6\nand r2, 3\n"
       "mov r3, 8\nor r3, 1\nmov r4, 0x80000000\ntest r4, r4",
       {},
       [](VmRun& v) {
         EXPECT_EQ(v.r(0), 7u);
         EXPECT_EQ(v.r(1), 0x0Fu);
         EXPECT_EQ(v.r(2), 2u);
         EXPECT_EQ(v.r(3), 9u);
         // Only test sets flags last: bit 31 of r4 gives S, and the nonzero result clears Z.
         EXPECT_EQ(v.machine.flags, S);
       }},
      {"shl carries out bit 31",
       "mov r0, 0x40000001\nshl r0, 2",
       {},
       [](VmRun& v) {
         // The first shift moves bit 30 of 0x40000001 into bit 31, and the second shifts it out
         // into C, leaving 4.
         EXPECT_EQ(v.r(0), 4u);
         EXPECT_EQ(v.machine.flags, C);
       }},
      {"shr and sar",
       "mov r0, 0x80000003\nshr r0, 1\nmov r1, 0x80000000\nsar r1, 4",
       {},
       [](VmRun& v) {
         EXPECT_EQ(v.r(0), 0x40000001u);
         // sar copies the sign bit into the vacated bits, so 0x80000000 >> 4 gives 0xF8000000,
         // with S set.
         EXPECT_EQ(v.r(1), 0xF8000000u);
         EXPECT_EQ(v.machine.flags, S);
       }},
      {"neg",
       "mov r0, 5\nneg r0",
       {},
       [](VmRun& v) {
         EXPECT_EQ(v.r(0), 0xFFFFFFFBu);
         EXPECT_EQ(v.machine.flags, C | S);
       }},
      {"adc and sbb use the carry",
       "mov r0, 0xffffffff\nadd r0, 2\nmov r1, 5\nadc r1, 5\n"
       "mov r2, 0\ncmp r2, 1\nmov r2, 10\nsbb r2, 3",
       {},
       [](VmRun& v) {
         // The add leaves C set, so adc gives 5 + 5 + 1 = 11. cmp 0, 1 sets C, so sbb gives 10 − 3
         // − 1 = 6.
         EXPECT_EQ(v.r(1), 11u);
         EXPECT_EQ(v.r(2), 6u);
         EXPECT_EQ(v.machine.flags, 0u);
       }},
      {"mul, div, division by zero does nothing",
       "mov r0, 7\nmul r0, 6\nmov r1, 100\ndiv r1, 7\n"
       "mov r2, 9\ndiv r2, 0",
       {},
       [](VmRun& v) {
         EXPECT_EQ(v.r(0), 42u);
         EXPECT_EQ(v.r(1), 14u);
         // Dividing by 0 leaves r2 at 9.
         EXPECT_EQ(v.r(2), 9u);
       }},
      {"movzx, movsx, xchg, not",
       "mov [0x10], 0x80\nmovzx r0, [0x10]\nmovsx r1, [0x10]\nmov r2, 1\n"
       "mov r3, 2\nxchg r2, r3\nmov r4, 0\nnot r4",
       {},
       [](VmRun& v) {
         EXPECT_EQ(v.r(0), 0x80u);
         // Both read the byte 0x80: movzx pads it with zeros, movsx repeats its sign bit.
         EXPECT_EQ(v.r(1), 0xFFFFFF80u);
         EXPECT_EQ(v.r(2), 2u);
         EXPECT_EQ(v.r(3), 1u);
         EXPECT_EQ(v.r(4), 0xFFFFFFFFu);
       }},
      {"conditional jumps by label",
       R"(
           mov r0, 0
           mov r1, 5
         loop:
           add r0, r1
           dec r1
           jnz loop          ; 5+4+3+2+1
           cmp r0, 15
           jz ok
           mov r0, 99
         ok:
           mov r2, 3
           cmp r2, 4
           jbe below_or_equal
           mov r2, 77
         below_or_equal:
           cmp r2, 1
           ja above
           mov r2, 88
         above:
           test r2, 0
           js wrong
           jns done
         wrong:
           mov r2, 66
         done:)",
       {},
       [](VmRun& v) {
         // The loop adds 5 + 4 + 3 + 2 + 1 = 15, so jz skips the 99. Then 3 <= 4 and 3 > 1 keep r2
         // at 3, and test r2, 0 gives zero, not negative, so jns goes to done.
         EXPECT_EQ(v.r(0), 15u);
         EXPECT_EQ(v.r(2), 3u);
       }},
      {"jump through a register to an absolute index",
       "mov r0, 3\njmp r0\nmov r1, 1\nmov r2, 2",
       {},
       [](VmRun& v) {
         // A register jump uses an instruction index: 3 is "mov r2, 2", so "mov r1, 1" at index 2
         // is skipped.
         EXPECT_EQ(v.r(1), 0u);
         EXPECT_EQ(v.r(2), 2u);
       }},
      {"a jump past the last instruction ends the program",
       "jmp 0x10000\nmov r1, 1",
       {},
       [](VmRun& v) { EXPECT_EQ(v.r(1), 0u); }},
      {"push, pop, call and ret",
       R"(
           push 0x1234
           pop r1
           call sub
           mov r3, r7
           jmp end
         sub:
           mov r2, [r7]        ; the return index
           ret
         end:)",
       {},
       [](VmRun& v) {
         // call pushes index 3, the instruction after it (push 0, pop 1, call 2). ret pops it, so
         // r7 is back at 0x40000.
         EXPECT_EQ(v.r(1), 0x1234u);
         EXPECT_EQ(v.r(2), 3u);
         EXPECT_EQ(v.r(3), 0x40000u);
       }},
      {"pusha puts R0 highest and the old R7 lowest; popa takes R7 from it",
       R"(
           mov r0, 10
           mov r6, 16
           pusha
           mov [0x100], r7
           mov r0, 0
           mov r6, 0
           mov [r7], 0x40010
           popa)",
       {},
       [](VmRun& v) {
         // pusha stores 8 words, so R7 drops by 32 and R0 lands in the top slot, 0x3FFFC. The
         // saved R7 sits in the lowest slot; overwriting it with 0x40010 makes popa load R7 from
         // it, while R0 and R6 return as 10 and 16.
         EXPECT_EQ(v.r(0), 10u);
         EXPECT_EQ(v.r(6), 16u);
         EXPECT_EQ(v.r(7), 0x40010u);
         EXPECT_EQ(load_le32(v.mem() + 0x100), 0x40000u - 32);
         EXPECT_EQ(load_le32(v.mem() + 0x3FFFC), 10u);
       }},
      {"pushf and popf",
       "mov r0, 0\ncmp r0, 1\npushf\ncmp r0, 0\npop r1\npush r1\npopf",
       {},
       [](VmRun& v) {
         // cmp 0, 1 saves C|S through pushf; cmp 0, 0 then changes the flags, and popf brings C|S
         // back.
         EXPECT_EQ(v.r(1), C | S);
         EXPECT_EQ(v.machine.flags, C | S);
       }},
      {"addresses wrap at 256 KB, a word at the last address stays inside",
       R"(
           mov r0, 0xfffffffe
           mov [r0+4], 0x55
           mov [0x3ffff], 0x11223344
           mov r1, [0x3ffff])",
       {},
       [](VmRun& v) {
         // 0xFFFFFFFE + 4 wraps to address 2. The word stored at 0x3FFFF reads back whole.
         EXPECT_EQ(v.mem()[2], 0x55);
         EXPECT_EQ(v.r(1), 0x11223344u);
       }},
      {"registers R0 to R6 start as given, R7 at the top",
       "mov r1, r7",
       {1, 0, 3, 4, 5, 6, 7},
       [](VmRun& v) {
         EXPECT_EQ(v.r(0), 1u);
         EXPECT_EQ(v.r(6), 7u);
         // R7 starts at 0x40000, one past the top of memory.
         EXPECT_EQ(v.r(1), 0x40000u);
       }},
      {"output from the global area",
       "mov [0x3c020], 0x100\nmov [0x3c01c], 0x20",
       {},
       [](VmRun& v) {
         // The global area starts at 0x3C000. The output start is read from its offset 0x20 and
         // the length from 0x1C.
         EXPECT_EQ(v.out.start, 0x100u);
         EXPECT_EQ(v.out.length, 0x20u);
       }},
      {"output reaching the end of memory is empty",
       "mov [0x3c020], 0x3ffff\nmov [0x3c01c], 1",
       {},
       [](VmRun& v) {
         // Start 0x3FFFF with length 1 reaches the end of memory, so both come back 0.
         EXPECT_EQ(v.out.start, 0u);
         EXPECT_EQ(v.out.length, 0u);
       }},
      {"static data follows the global data",
       "data 01 02 03\ndata 04\nmov r0, [0x3c040]",
       {},
       [](VmRun& v) {
         EXPECT_EQ(v.program.static_data.length(), 4);
         // The two data lines join into 4 bytes. They are placed at 0x3C040, right after the
         // 64-byte global area, and read as one little-endian word.
         EXPECT_EQ(v.r(0), 0x04030201u);
       }},
  };
  for (const VmCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto run = run_source(c.source, c.regs);
    c.check(*run);
  }
}

// The parser turns jump immediates below 256 into indexes relative to the
// jump, with the gaps of the compact code closed up; 256 and more are
// absolute.
TEST(FilterMachine, JumpImmediatesBecomeInstructionIndexes) {
  // With the jz at index 10, 3 becomes 13 and −5 becomes 5. The absolute 300 becomes 44, which is
  // 300 − 256.
  const struct {
    int64_t immediate;
    uint32_t index;
  } cases[] = {{3, 13},   {20, 22}, {12, 6}, {300, 44}, {-5, 5}, {7, 17}, {136, static_cast<uint32_t>(-118)},
               {135, 137}};
  for (const auto& c : cases) {
    std::string source;
    for (int i = 0; i < 10; i++) source += "nop\n";
    source += "jz " + std::to_string(c.immediate) + "\ncall " + std::to_string(c.immediate);
    FilterMachine machine;
    FilterProgram program;
    const std::vector<uint8_t> bytes = assemble(source);
    machine.parse_program(bytes.data(), static_cast<int32_t>(bytes.size()), program);
    ASSERT_GE(program.instructions.length(), 12);
    // The jz is instruction 10, after the ten nops; the call with the same immediate is
    // instruction 11.
    EXPECT_EQ(program.instructions[10].first.value, c.index) << c.immediate;
    // The same immediate one instruction later: one further, unless absolute.
    EXPECT_EQ(program.instructions[11].first.value, c.immediate >= 256 ? c.index : c.index + 1)
        << c.immediate;
  }
}

TEST(FilterMachine, CheckByteAndStandardPrograms) {
  FilterMachine machine;
  FilterProgram program;
  auto parse = [&](const std::vector<uint8_t>& bytes) {
    machine.parse_program(bytes.data(), static_cast<int32_t>(bytes.size()), program);
  };
  // A one-byte program's check byte covers nothing: it must be 0.
  parse({0x00});
  // The first byte is a check byte, the XOR of all following bytes. With no bytes after it, 0x00
  // is correct, and the program is just RET.
  ASSERT_EQ(program.instructions.length(), 1);
  EXPECT_EQ(program.instructions[0].opcode, kOpRet);

  std::vector<uint8_t> bytes = assemble("mov r0, 1\nmov r1, 2");
  parse(bytes);
  // Two movs, then at least the closing RET.
  EXPECT_GE(program.instructions.length(), 3);
  bytes[0] ^= 1;
  parse(bytes);
  // A wrong check byte makes the whole program a lone RET.
  ASSERT_EQ(program.instructions.length(), 1);
  EXPECT_EQ(program.instructions[0].opcode, kOpRet);

  for (int number = 1; number <= 7; number++) {
    const std::vector<uint8_t> stand_in = standard_program_stand_in(number);
    EXPECT_EQ(identify_standard_filter(stand_in.data(), static_cast<int32_t>(stand_in.size())), number);
    parse(stand_in);
    ASSERT_EQ(program.instructions.length(), 2);
    EXPECT_EQ(program.instructions[0].opcode, kOpStdFilter);
    EXPECT_EQ(program.instructions[0].first.value, static_cast<uint32_t>(number));
    EXPECT_EQ(program.instructions[1].opcode, kOpRet);
  }
}

// An endless loop fails at the budget; the output is still taken as the
// global area says, and the program is disabled for every later run.
TEST(FilterMachine, BudgetExhaustionDisablesTheProgram) {
  auto run = run_source("mov r0, 1\nmov [0x3c01c], 8\nspin:\njmp spin");
  EXPECT_EQ(run->r(0), 1u);
  EXPECT_EQ(run->out.length, 8u);
  // Running out of budget replaced the first instruction with RET. The second run therefore stops
  // at once, and r0 keeps its starting 0.
  EXPECT_EQ(run->program.instructions[0].opcode, kOpRet);

  uint8_t global[64] = {};
  const uint32_t regs[7] = {};
  run->machine.execute_filter(regs, global, 64, nullptr, 0, run->program);
  EXPECT_EQ(run->r(0), 0u);

  // A loop of calls fails the same way, through the returns.
  auto calls = run_source("again:\ncall sub\njmp again\nsub:\nret");
  // The call loop also runs out of budget, and its first instruction is replaced with RET as well.
  EXPECT_EQ(calls->program.instructions[0].opcode, kOpRet);
  // A bounded loop of a million jumps is well within the budget.
  auto bounded = run_source("mov r0, 1000000\nl:\ndec r0\njnz l\nmov r1, 1");
  EXPECT_EQ(bounded->r(1), 1u);
  // The bounded loop finishes, and its first instruction is left as it was.
  EXPECT_EQ(bounded->program.instructions[0].opcode, kOpMov);
}

TEST(FilterMachine, ProgramsPastTheReaderAndTruncatedInstructionsStayInBounds) {
  // Random bytes with a valid check byte, long and short, parse into some
  // program ending in RET; running them touches only the machine memory.
  uint32_t seed = 12345;
  for (int round = 0; round < 200; round++) {
    // Round 0 uses 40000 bytes; the others use 1 + (round × 37) % 300 bytes, so from 1 to 300.
    const size_t size = round == 0 ? 40000 : 1 + (round * 37) % 300;
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) {
      // A linear congruential step; each byte is the top 8 bits of the new seed.
      seed = seed * 1664525u + 1013904223u;
      b = static_cast<uint8_t>(seed >> 24);
    }
    uint8_t check = 0;
    // The XOR of every byte after the first is stored as the check byte, so the parser accepts the
    // program.
    for (size_t i = 1; i < size; i++) check ^= bytes[i];
    bytes[0] = check;
    FilterMachine machine;
    FilterProgram program;
    machine.ensure_memory();
    machine.parse_program(bytes.data(), static_cast<int32_t>(size), program);
    ASSERT_GE(program.instructions.length(), 1);
    EXPECT_EQ(program.instructions[program.instructions.length() - 1].opcode, kOpRet);
    // Only the first five programs are run; R3 points them at the global area, 0x3C000.
    if (round < 5) {
      const uint32_t regs[7] = {1, 2, 3, 0x3C000, 100, 0, 0};
      uint8_t global[64] = {};
      machine.execute_filter(regs, global, 64, nullptr, 0, program);
    }
  }
}

}  // namespace
