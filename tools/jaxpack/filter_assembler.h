#pragma once
// Assembler for filter programs: text in, program bytes (check byte first)
// out, ready to be carried in a filter record.
//
// Syntax, one statement per line, case-insensitive, ';' starts a comment:
//
//   name:                 a label for the next instruction (may share the
//                         line with it)
//   data 01 ff 7a ...     static data, two hex digits per byte; several data
//                         lines are joined in order, wherever they stand
//   mnemonic[.b] [a[, b]] an instruction; ".b" selects byte mode (only for
//                         the instructions that have it)
//
// Mnemonics: mov cmp add sub jz jnz inc dec jmp xor and or test js jns jb jbe
// ja jae push pop call ret not shl shr sar neg pusha popa pushf popf movzx
// movsx xchg mul div adc sbb nop.
//
// Operands:
//   r0 ... r7             a register (r7 is the stack pointer)
//   123, 0x7b, -5         an immediate (in byte mode 8 bits: -128 to 255)
//   [r1], [r1+8], [r1-8]  memory at a register plus a displacement
//   [0x3c000]             memory at an absolute address
//   name                  (jumps and call only) the instruction with that
//                         label, coded as its absolute index
// A plain number as the target of a jump or call is coded as written, so the
// machine's relative-index rules apply to it (3 in instruction 10 is 13).
//
// The byte code has no end marker: the bits of a last partial byte decode as
// one more instruction (MOV of an immediate to itself, which does nothing),
// placed after the last assembled one.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace jaxpack {

// The program bytes, or an empty vector with *error (when given) set to
// "line N: what is wrong".
std::vector<uint8_t> assemble_filter_program(std::string_view text, std::string* error);

}  // namespace jaxpack
