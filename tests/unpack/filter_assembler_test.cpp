// jaxpack's filter assembler: what it refuses, and that what it writes parses
// back into the instructions written.
#include "tools/jaxpack/filter_assembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unpack/filter_machine.h"

namespace {

// Each case expects an empty result and the exact message. Lines are counted from 1, and a
// duplicate label is reported on the line of its second definition.
TEST(FilterAssembler, RefusesWhatItCannotEncode) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"mov r0, 1\nfly r1", "line 2: unknown instruction fly"},
      {"jz.b there\nthere:", "line 1: jz has no byte mode"},
      {"add r0", "line 1: add takes 2 operand(s)"},
      {"ret r0", "line 1: ret takes 0 operand(s)"},
      {"jmp nowhere", "line 1: unknown label nowhere"},
      {"a:\na: nop", "line 2: label defined twice: a"},
      {"mov.b r0, 256", "line 1: byte immediate out of range"},
      {"mov r0, [r9]", "line 1: bad address [r9]"},
      {"mov r0, [r1+x]", "line 1: bad displacement in [r1+x]"},
      {"mov r0, there", "line 1: bad operand there"},
      {"data 1 2", "line 1: data takes bytes of two hex digits"},
  };
  for (const auto& c : cases) {
    std::string error;
    // An empty byte vector is how a refusal is shown; the error string carries the reason.
    EXPECT_TRUE(jaxpack::assemble_filter_program(c.text, &error).empty()) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

TEST(FilterAssembler, OperandsParseBackAsWritten) {
  std::string error;
  // Mixed-case mnemonics, a label on the same line as an instruction, and a ';' comment must all
  // be accepted.
  const std::vector<uint8_t> bytes = jaxpack::assemble_filter_program(R"(
      start:  MOV.B [r1+0x10], -1   ; comment
              sub r2, [r3-4]
              xor r4, [0x3c000]
              cmp r5, 70000
              push 0xfffffff0
              jnz start)",
                                                                      &error);
  ASSERT_FALSE(bytes.empty()) << error;
  FilterMachine machine;
  FilterProgram program;
  machine.parse_program(bytes.data(), static_cast<int32_t>(bytes.size()), program);
  // Six instructions are written; the >= leaves room for anything the parser adds after them.
  ASSERT_GE(program.instructions.length(), 7);
  const FilterInstruction* in = program.instructions.data();
  EXPECT_EQ(in[0].opcode, kOpMov);
  EXPECT_TRUE(in[0].byte_mode);
  EXPECT_EQ(in[0].first.kind, OperandKind::kMemory);
  // In a memory operand, value holds the register number (r1) and base holds the displacement
  // (0x10).
  EXPECT_EQ(in[0].first.value, 1u);
  EXPECT_EQ(in[0].first.base, 0x10u);
  // The byte immediate -1 is kept as its low byte, 0xFF.
  EXPECT_EQ(in[0].second.value, 0xFFu);
  // A negative displacement is stored as its two's complement.
  EXPECT_EQ(in[1].second.base, static_cast<uint32_t>(-4));
  EXPECT_EQ(in[2].second.kind, OperandKind::kMemory);
  // An absolute address has no register; the address goes in base.
  EXPECT_EQ(in[2].second.base, 0x3C000u);
  EXPECT_EQ(in[3].second.value, 70000u);
  EXPECT_EQ(in[4].first.value, 0xFFFFFFF0u);
  EXPECT_EQ(in[5].opcode, kOpJnz);
  // The label start was turned into instruction index 0.
  EXPECT_EQ(in[5].first.value, 0u);
}

}  // namespace
