#include "unpack/filter_program.h"

#include <cstring>

#include "crypt/crc32.h"

const FilterOpcodeInfo kFilterOpcodeInfo[kOpcodeCount] = {
    {2, true, false},   // MOV
    {2, true, false},   // CMP
    {2, true, false},   // ADD
    {2, true, false},   // SUB
    {1, false, true},   // JZ
    {1, false, true},   // JNZ
    {1, true, false},   // INC
    {1, true, false},   // DEC
    {1, false, true},   // JMP
    {2, true, false},   // XOR
    {2, true, false},   // AND
    {2, true, false},   // OR
    {2, true, false},   // TEST
    {1, false, true},   // JS
    {1, false, true},   // JNS
    {1, false, true},   // JB
    {1, false, true},   // JBE
    {1, false, true},   // JA
    {1, false, true},   // JAE
    {1, false, false},  // PUSH
    {1, false, false},  // POP
    {1, false, true},   // CALL
    {0, false, false},  // RET
    {1, true, false},   // NOT
    {2, true, false},   // SHL
    {2, true, false},   // SHR
    {2, true, false},   // SAR
    {1, true, false},   // NEG
    {0, false, false},  // PUSHA
    {0, false, false},  // POPA
    {0, false, false},  // PUSHF
    {0, false, false},  // POPF
    {2, false, false},  // MOVZX
    {2, false, false},  // MOVSX
    {2, true, false},   // XCHG
    {2, true, false},   // MUL
    {2, true, false},   // DIV
    {2, true, false},   // ADC
    {2, true, false},   // SBB
    {0, false, false},  // NOP
    {0, false, false},  // STDFILTER
};

namespace {

struct StandardProgram {
  int32_t length;
  uint32_t crc;
  int number;
};

// Searched in this order; the first match wins.
constexpr StandardProgram kStandardPrograms[] = {
    {53, 0xAD576887u, 1},  {57, 0x3CD7E57Eu, 2},  {120, 0x3769893Fu, 3}, {29, 0x0E06077Du, 6},
    {149, 0x1C2C5DC8u, 4}, {216, 0xBC85E701u, 5}, {40, 0x46B9C560u, 7},
};

void read_operand(BitReader& in, bool byte_mode, uint32_t* registers, Operand& op) {
  const uint32_t v = in.peek16();
  if (v & 0x8000) {
    op.kind = OperandKind::kRegister;
    op.value = (v >> 12) & 7;
    op.cell = &registers[op.value];
    in.skip_bits(4);
  } else if ((v & 0xC000) == 0) {
    op.kind = OperandKind::kImmediate;
    if (byte_mode) {
      op.value = (v >> 6) & 0xFF;
      in.skip_bits(10);
    } else {
      in.skip_bits(2);
      op.value = in.read_number();
    }
  } else if ((v & 0x2000) == 0) {
    op.kind = OperandKind::kMemory;
    op.value = (v >> 10) & 7;
    op.cell = &registers[op.value];
    in.skip_bits(6);
  } else if ((v & 0x1000) == 0) {
    op.kind = OperandKind::kMemory;
    op.value = (v >> 9) & 7;
    op.cell = &registers[op.value];
    in.skip_bits(7);
    op.base = in.read_number();
  } else {
    op.kind = OperandKind::kMemory;
    op.value = 0;
    in.skip_bits(4);
    op.base = in.read_number();
  }
}

// A jump immediate below 256 is a distance from this instruction in a
// compact code (with gaps around 0 that the adjustment closes up); from 256
// on it is an absolute index plus 256.
uint32_t jump_index(uint32_t immediate, uint32_t position) {
  int32_t v = static_cast<int32_t>(immediate);
  if (v >= 256) return immediate - 256;
  if (v >= 136) {
    v -= 264;
  } else if (v >= 16) {
    v -= 8;
  } else if (v >= 8) {
    v -= 16;
  }
  return static_cast<uint32_t>(v) + position;
}

void append_ret(FilterProgram& program) { program.instructions.push(FilterInstruction{}); }

}  // namespace

int identify_standard_filter(const uint8_t* bytes, int32_t length) {
  if (length <= 0) return 0;
  const uint32_t crc = crc32_update(0xFFFFFFFFu, bytes, static_cast<uint32_t>(length)) ^ 0xFFFFFFFFu;
  for (const StandardProgram& p : kStandardPrograms) {
    if (p.length == length && p.crc == crc) return p.number;
  }
  return 0;
}

void parse_filter_program(const uint8_t* bytes, int32_t length, BitReader& reader, uint32_t* registers,
                          FilterProgram& program) {
  program.instructions.set_length(0);
  program.static_data.set_length(0);

  uint8_t check = 0;
  for (int32_t i = 1; i < length; i++) check ^= bytes[i];
  if (length <= 0 || check != bytes[0]) {
    append_ret(program);
  } else if (const int standard = identify_standard_filter(bytes, length); standard != 0) {
    FilterInstruction call;
    call.opcode = kOpStdFilter;
    call.first.value = static_cast<uint32_t>(standard);
    program.instructions.push(call);
    append_ret(program);
  } else {
    // Only the bytes copied in are decoded. One instruction reads at most
    // 12 bytes and a peek 4 more, so zeroing kPadding bytes behind them
    // keeps every read of the last instruction on defined bytes.
    const int32_t limit = length < BitReader::kBufferSize ? length : BitReader::kBufferSize;
    uint8_t* buffer = reader.buffer();
    std::memcpy(buffer, bytes, static_cast<size_t>(limit));
    std::memset(buffer + limit, 0, BitReader::kPadding);
    reader.rewind();
    BitReader& in = reader;
    in.skip_bits(8);

    if (in.read_bits(1)) {
      const uint32_t size = in.read_number() + 1;
      for (uint32_t stored = 0; in.byte_pos < limit && stored < size; stored++) {
        program.static_data.push(static_cast<uint8_t>(in.read_bits(8)));
      }
    }
    while (in.byte_pos < limit) {
      FilterInstruction instr;
      const uint32_t v = in.peek16();
      if (v & 0x8000) {
        instr.opcode = (v >> 10) - 24;
        in.skip_bits(6);
      } else {
        instr.opcode = v >> 12;
        in.skip_bits(4);
      }
      const FilterOpcodeInfo& info = kFilterOpcodeInfo[instr.opcode];
      instr.byte_mode = info.byte_mode && in.read_bits(1) != 0;
      if (info.operands >= 1) read_operand(in, instr.byte_mode, registers, instr.first);
      if (info.operands == 2) read_operand(in, instr.byte_mode, registers, instr.second);
      if (info.operands == 1 && info.jump && instr.first.kind == OperandKind::kImmediate) {
        instr.first.value =
            jump_index(instr.first.value, static_cast<uint32_t>(program.instructions.length()));
      }
      program.instructions.push(instr);
    }
    append_ret(program);
  }

  // The block no longer moves: point the remaining cells into it.
  for (int32_t i = 0; i < program.instructions.length(); i++) {
    FilterInstruction& instr = program.instructions[i];
    for (Operand* op : {&instr.first, &instr.second}) {
      if (!op->cell) op->cell = &op->value;
    }
  }
}
