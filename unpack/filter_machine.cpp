/*
 * Interprets filter programs over one memory block that is allocated on first use and kept between
 * runs. execute_filter() sets R0 to R6, copies the global and then the static data into the global
 * area, points R7 at the top of memory and calls run_program(). It then reads the output's start
 * and length back from fixed global cells. run_program() resolves each operand to a pointer into a
 * register, an immediate cell or wrapped memory, and updates the three flags the way comparable
 * x86 instructions do.
 */
#include "unpack/filter_machine.h"

#include <cstring>

#include "runtime/byte_order.h"
#include "runtime/error_reports.h"
#include "runtime/heap_memory.h"

// Register and immediate cells are read and written through their bytes,
// like memory: the low byte of a cell must be its first byte.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the filter machine assumes a little-endian host");

namespace {

// 32-bit accesses at the last address read up to 3 bytes past the end.
constexpr size_t kMemoryBlock = kFilterMemorySize + 4;

inline uint32_t zero_or_sign(uint32_t r) {
  // Zero alone for 0, otherwise just the result's sign bit, with carry cleared. For example,
  // 0x80000001 gives kFlagSign.
  return r == 0 ? FilterMachine::kFlagZero : (r & FilterMachine::kFlagSign);
}

}  // namespace

FilterMachine::~FilterMachine() { mem_free(memory_); }

void FilterMachine::ensure_memory() {
  if (memory_) return;
  // The extra bytes beyond kFilterMemorySize let a 32-bit access at the last address stay inside
  // the block.
  memory_ = static_cast<uint8_t*>(mem_alloc(kMemoryBlock));
  if (!memory_) fatal_out_of_memory();
  // A filter that reads memory it did not write sees zeros, or what an
  // earlier filter left, never foreign heap contents.
  std::memset(memory_, 0, kMemoryBlock);
}

FilterMachine::Output FilterMachine::execute_filter(const uint32_t* initial, const uint8_t* global_data,
                                                    int32_t global_size, const uint8_t* static_data,
                                                    int32_t static_size, FilterProgram& program) {
  ensure_memory();
  for (int i = 0; i < 7; i++) registers[i] = initial[i];
  // Clamps the global size to 0 through kGlobalSize. Given 10000, only 8192 bytes are copied and
  // no room is left for static data.
  const int32_t global = global_size < 0                      ? 0
                         : global_size < int32_t{kGlobalSize} ? global_size
                                                              : int32_t{kGlobalSize};
  if (global > 0) std::memcpy(memory_ + kGlobalArea, global_data, static_cast<size_t>(global));
  int32_t room = int32_t{kGlobalSize} - global;
  // Static data only fills what the global data left of the area; a negative static_size makes
  // room negative, so nothing is copied.
  if (static_size < room) room = static_size;
  if (room > 0) std::memcpy(memory_ + kGlobalArea + global, static_data, static_cast<size_t>(room));
  // R7 starts at the top, so the first push stores at kFilterMemorySize - 4 after wrapping.
  registers[7] = kFilterMemorySize;
  flags = 0;

  if (!run_program(program) && program.instructions.length() > 0) {
    FilterInstruction& first = program.instructions[0];
    // After a failed run, the first instruction becomes a default one whose operands point at
    // their own value cells, so it can still be executed without touching stale pointers.
    first = FilterInstruction{};
    first.first.cell = &first.first.value;
    first.second.cell = &first.second.value;
  }

  Output out;
  out.length = load_le32(memory_ + kGlobalOutputLength) & kFilterMemoryMask;
  out.start = load_le32(memory_ + kGlobalOutputStart) & kFilterMemoryMask;
  // Start and length are each masked, and their sum must stay below the memory size. In 256 KB of
  // memory, a start 4 KB below the top with an 8 KB length gives an empty Output.
  if (out.start + out.length >= kFilterMemorySize) out = Output{};
  return out;
}

bool FilterMachine::run_program(FilterProgram& program) {
  FilterInstruction* const code = program.instructions.data();
  const uint32_t count = static_cast<uint32_t>(program.instructions.length());
  uint8_t* const mem = memory_;
  uint32_t* const r = registers;
  int32_t budget = instruction_budget;
  uint32_t ip = 0;

  auto locate = [mem](const Operand& op) -> uint8_t* {
    // Memory operands add base to the cell (a register or an immediate) and wrap into the block.
    // Other operands point at the cell itself, so writing to an immediate changes only that
    // instruction's copy.
    if (op.kind == OperandKind::kMemory) return mem + ((*op.cell + op.base) & kFilterMemoryMask);
    return reinterpret_cast<uint8_t*>(op.cell);
  };
  auto stack = [mem, r]() -> uint8_t* { return mem + (r[7] & kFilterMemoryMask); };

// A taken jump: past the last instruction the program is done; otherwise it
// costs one unit of the budget, checked.
#define FILTER_JUMP(target)          \
  {                                  \
    const uint32_t t = (target);     \
    if (t >= count) return true;     \
    if (--budget <= 0) return false; \
    ip = t;                          \
    continue;                        \
  }

  // Running off the end of the code is a normal finish.
  for (;;) {
    if (ip >= count) return true;
    FilterInstruction& in = code[ip];
    uint8_t* const a = locate(in.first);
    uint8_t* const b = locate(in.second);
    const bool bytes = in.byte_mode;
    // In byte mode get and put touch one byte; otherwise they use 32-bit little-endian accesses,
    // which also applies to registers through the byte pointers.
    auto get = [bytes](const uint8_t* p) -> uint32_t { return bytes ? *p : load_le32(p); };
    auto put = [bytes](uint8_t* p, uint32_t v) {
      if (bytes) {
        *p = static_cast<uint8_t>(v);
      } else {
        store_le32(p, v);
      }
    };

    switch (in.opcode) {
      case kOpMov:
        put(a, get(b));
        break;
      case kOpCmp: {
        const uint32_t x = get(a);
        const uint32_t res = x - get(b);
        // A compare is a subtraction that is not stored. Carry means borrow: 1 - 2 gives
        // 0xFFFFFFFF, which is above 1, so the flags are carry and sign.
        flags = res == 0 ? kFlagZero : ((res > x ? kFlagCarry : 0) | (res & kFlagSign));
        break;
      }
      case kOpAdd: {
        const uint32_t x = get(a);
        const uint32_t res = x + get(b);
        put(a, res);
        // Carry is set when the sum wrapped: 0xFFFFFFFF + 2 gives 1, which is below x.
        flags = res == 0 ? kFlagZero : ((res < x ? kFlagCarry : 0) | (res & kFlagSign));
        break;
      }
      case kOpSub: {
        const uint32_t x = get(a);
        const uint32_t res = x - get(b);
        put(a, res);
        flags = res == 0 ? kFlagZero : ((res > x ? kFlagCarry : 0) | (res & kFlagSign));
        break;
      }
      case kOpJz:
        // Jump targets are always read as 32 bits, whatever the byte mode.
        if (flags & kFlagZero) FILTER_JUMP(load_le32(a));
        break;
      case kOpJnz:
        if (!(flags & kFlagZero)) FILTER_JUMP(load_le32(a));
        break;
      case kOpInc: {
        const uint32_t res = get(a) + 1;
        put(a, res);
        flags = zero_or_sign(res);
        break;
      }
      case kOpDec: {
        const uint32_t res = get(a) - 1;
        put(a, res);
        flags = zero_or_sign(res);
        break;
      }
      case kOpJmp:
        // FILTER_JUMP ends with continue or return, so this case never falls into the next one.
        FILTER_JUMP(load_le32(a));
      case kOpXor: {
        const uint32_t res = get(a) ^ get(b);
        put(a, res);
        flags = zero_or_sign(res);
        break;
      }
      case kOpAnd: {
        const uint32_t res = get(a) & get(b);
        put(a, res);
        flags = zero_or_sign(res);
        break;
      }
      case kOpOr: {
        const uint32_t res = get(a) | get(b);
        put(a, res);
        flags = zero_or_sign(res);
        break;
      }
      case kOpTest:
        flags = zero_or_sign(get(a) & get(b));
        break;
      case kOpJs:
        if (flags & kFlagSign) FILTER_JUMP(load_le32(a));
        break;
      case kOpJns:
        if (!(flags & kFlagSign)) FILTER_JUMP(load_le32(a));
        break;
      case kOpJb:
        if (flags & kFlagCarry) FILTER_JUMP(load_le32(a));
        break;
      case kOpJbe:
        if (flags & (kFlagCarry | kFlagZero)) FILTER_JUMP(load_le32(a));
        break;
      case kOpJa:
        if (!(flags & (kFlagCarry | kFlagZero))) FILTER_JUMP(load_le32(a));
        break;
      case kOpJae:
        if (!(flags & kFlagCarry)) FILTER_JUMP(load_le32(a));
        break;
      case kOpPush: {
        const uint32_t v = load_le32(a);
        // R7 moves down before the store, so R7 always points at the top entry.
        r[7] -= 4;
        store_le32(stack(), v);
        break;
      }
      case kOpPop:
        store_le32(a, load_le32(stack()));
        r[7] += 4;
        break;
      case kOpCall: {
        const uint32_t target = load_le32(a);
        r[7] -= 4;
        // The return address is the instruction after the call.
        store_le32(stack(), ip + 1);
        FILTER_JUMP(target);
      }
      case kOpRet: {
        // A stack pointer at or above the top means nothing is left to return to, so the program
        // ends; a return address past the code also ends it.
        if (r[7] >= kFilterMemorySize) return true;
        const uint32_t t = load_le32(stack());
        if (t >= count) return true;
        if (--budget <= 0) return false;
        r[7] += 4;
        ip = t;
        continue;
      }
      case kOpNot:
        put(a, ~get(a));
        break;
      case kOpShl: {
        const uint32_t x = get(a);
        const uint32_t y = get(b);
        const uint32_t res = x << (y & 31);
        put(a, res);
        // Carry is the last bit shifted out, which is bit 31 of x shifted by y - 1. Example: x =
        // 0x40000000 and y = 2 give result 0 and flags zero plus carry.
        flags = zero_or_sign(res) | (((x << ((y - 1) & 31)) & 0x80000000u) ? kFlagCarry : 0);
        break;
      }
      case kOpShr: {
        const uint32_t x = get(a);
        const uint32_t y = get(b);
        const uint32_t res = x >> (y & 31);
        put(a, res);
        // Carry is bit y - 1 of x, the last bit shifted out.
        flags = zero_or_sign(res) | (((x >> ((y - 1) & 31)) & 1) ? kFlagCarry : 0);
        break;
      }
      case kOpSar: {
        const uint32_t x = get(a);
        const uint32_t y = get(b);
        const uint32_t res = static_cast<uint32_t>(static_cast<int32_t>(x) >> (y & 31));
        put(a, res);
        flags = zero_or_sign(res) | (((x >> ((y - 1) & 31)) & 1) ? kFlagCarry : 0);
        break;
      }
      case kOpNeg: {
        const uint32_t res = 0u - get(a);
        put(a, res);
        // Any nonzero result sets carry, as negating a nonzero value borrows.
        flags = res == 0 ? kFlagZero : (kFlagCarry | (res & kFlagSign));
        break;
      }
      case kOpPusha:
        // Stores R0 at R7 - 4 down to R7 at R7 - 32, each address wrapped, then lowers R7 by 32.
        for (uint32_t i = 0; i < 8; i++) store_le32(mem + ((r[7] - 4 - 4 * i) & kFilterMemoryMask), r[i]);
        r[7] -= 32;
        break;
      case kOpPopa: {
        const uint32_t s = r[7];
        // Reads upward from R7, so the first cell, the R7 that pusha saved, restores the stack
        // pointer; the values are reloaded in reverse as R6 down to R0.
        for (uint32_t i = 0; i < 8; i++) r[7 - i] = load_le32(mem + ((s + 4 * i) & kFilterMemoryMask));
        break;
      }
      case kOpPushf:
        r[7] -= 4;
        store_le32(stack(), flags);
        break;
      case kOpPopf:
        flags = load_le32(stack());
        r[7] += 4;
        break;
      case kOpMovzx:
        // Always reads one byte from the second operand and stores 32 bits, whatever the byte
        // mode.
        store_le32(a, *b);
        break;
      case kOpMovsx:
        // The byte is sign-extended, so 0x80 becomes 0xFFFFFF80.
        store_le32(a, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*b))));
        break;
      case kOpXchg: {
        // Both values are read before either write, so exchanging an operand with itself leaves it
        // unchanged.
        const uint32_t x = get(a);
        const uint32_t y = get(b);
        put(a, y);
        put(b, x);
        break;
      }
      case kOpMul:
        put(a, get(a) * get(b));
        break;
      case kOpDiv: {
        const uint32_t y = get(b);
        // Dividing by zero leaves the destination unchanged.
        if (y != 0) put(a, get(a) / y);
        break;
      }
      case kOpAdc: {
        const uint32_t x = get(a);
        const uint32_t c = flags & kFlagCarry;
        const uint32_t res = x + get(b) + c;
        put(a, res);
        // With a carry in, a result equal to x means the second operand was 0xFFFFFFFF and the sum
        // wrapped, so carry is set again.
        flags = res == 0 ? kFlagZero : (((res < x || (res == x && c)) ? kFlagCarry : 0) | (res & kFlagSign));
        break;
      }
      case kOpSbb: {
        const uint32_t x = get(a);
        const uint32_t c = flags & kFlagCarry;
        const uint32_t res = x - get(b) - c;
        put(a, res);
        // Likewise, an equal result with a borrow in means the subtraction wrapped all the way
        // around.
        flags = res == 0 ? kFlagZero : (((res > x || (res == x && c)) ? kFlagCarry : 0) | (res & kFlagSign));
        break;
      }
      case kOpStdFilter:
        // The first operand's value selects the standard filter, which works on the machine's
        // memory and registers.
        run_standard_filter(in.first.value, mem, r);
        break;
      default:  // NOP
        break;
    }
    // Code without jumps ends after at most count steps, so only taken jumps and returns need to
    // check the budget.
    budget--;
    ip++;
  }
#undef FILTER_JUMP
}
