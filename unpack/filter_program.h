#pragma once
#include <cstdint>

#include "runtime/growable_array.h"
#include "unpack/bit_reader.h"

// The byte code of the filter machine, parsed once per program into
// instructions whose operands already point at the cells they use, so that
// running a program never decodes anything.

enum FilterOpcode : uint32_t {
  kOpMov = 0,
  kOpCmp,
  kOpAdd,
  kOpSub,
  kOpJz,
  kOpJnz,
  kOpInc,
  kOpDec,
  kOpJmp,
  kOpXor,
  kOpAnd,
  kOpOr,
  kOpTest,
  kOpJs,
  kOpJns,
  kOpJb,
  kOpJbe,
  kOpJa,
  kOpJae,
  kOpPush,
  kOpPop,
  kOpCall,
  kOpRet,
  kOpNot,
  kOpShl,
  kOpShr,
  kOpSar,
  kOpNeg,
  kOpPusha,
  kOpPopa,
  kOpPushf,
  kOpPopf,
  kOpMovzx,
  kOpMovsx,
  kOpXchg,
  kOpMul,
  kOpDiv,
  kOpAdc,
  kOpSbb,
  kOpNop,
  kOpStdFilter,  // stands for a recognised standard program; never in the byte code
  kOpcodeCount
};

// What the byte code says about each opcode: operand count, whether a
// byte-mode bit follows the opcode, and whether a lone immediate operand is
// an instruction index.
struct FilterOpcodeInfo {
  uint8_t operands;
  bool byte_mode;
  bool jump;
};
extern const FilterOpcodeInfo kFilterOpcodeInfo[kOpcodeCount];

enum class OperandKind : uint8_t { kNone, kRegister, kImmediate, kMemory };

// cell: the register itself (register operands and the base of register
// memory operands), or the operand's own value field (immediates, absolute
// memory operands, absent operands). Immediates are cells like any other: a
// program may write to one, and later runs see the new value.
struct Operand {
  OperandKind kind = OperandKind::kNone;
  uint32_t value = 0;  // register number, immediate, 0 for an absolute address
  uint32_t base = 0;   // displacement of a memory operand
  uint32_t* cell = nullptr;
};

struct FilterInstruction {
  uint32_t opcode = kOpRet;
  bool byte_mode = false;
  Operand first;
  Operand second;
};

// A parsed program. Its instruction block does not move once parsing has
// resolved the cells (the cells of immediates point into it), so a program
// is parsed in place and never copied.
struct FilterProgram {
  GrowableArray<FilterInstruction> instructions;
  ByteBuffer static_data;
};

// The standard program (1 to 7) whose length and CRC-32 the bytes have, or 0.
int identify_standard_filter(const uint8_t* bytes, int32_t length);

// Parses length bytes of program code into program (emptied first), reading
// through reader (its buffer is overwritten). registers are the eight
// registers the instructions' cells point at. A wrong check byte gives the
// program that only returns; a standard program becomes one instruction
// that runs the native routine. Every program ends with RET. Only the bytes
// the reader holds are decoded; a longer program is cut there.
void parse_filter_program(const uint8_t* bytes, int32_t length, BitReader& reader, uint32_t* registers,
                          FilterProgram& program);
