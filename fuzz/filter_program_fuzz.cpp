// Arbitrary filter programs, parsed and run twice on the same machine (the
// second run sees what the first left: memory, a disabled program). Header
// bytes: flags (bit 0: fix the check byte up so the code is decoded), the
// block length (3 bytes, masked to the memory), R0 and R1 (one byte each).
// The rest is the program.
#include <cstddef>
#include <cstdint>

#include "unpack/filter_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 7 || size > 0x11000) return 0;
  const bool fix_check = data[0] & 1;
  const uint32_t length = ((data[1] << 16) | (data[2] << 8) | data[3]) & kFilterMemoryMask;
  const uint32_t regs[7] = {data[4], data[5], 0, kGlobalArea, length, 0, 0};
  data += 6;
  size -= 6;

  // An exact copy, so that ASan catches a read past the program.
  uint8_t* code = new uint8_t[size];
  for (size_t i = 0; i < size; i++) code[i] = data[i];
  if (fix_check) {
    uint8_t check = 0;
    for (size_t i = 1; i < size; i++) check ^= code[i];
    code[0] = check;
  }

  static FilterMachine machine;
  // Endless loops are the common case of random code; a short budget finds
  // the same faults as the real one.
  machine.instruction_budget = 200000;
  FilterProgram program;
  machine.ensure_memory();
  machine.parse_program(code, static_cast<int32_t>(size), program);
  delete[] code;
  if (program.instructions.length() < 1) __builtin_trap();

  uint8_t global[64] = {};
  for (int i = 0; i < 7; i++) global[4 * i] = static_cast<uint8_t>(regs[i]);
  global[0x1C] = static_cast<uint8_t>(length);
  global[0x1D] = static_cast<uint8_t>(length >> 8);
  global[0x1E] = static_cast<uint8_t>(length >> 16);
  for (int run = 0; run < 2; run++) {
    const FilterMachine::Output out = machine.execute_filter(regs, global, 64, program.static_data.data(),
                                                             program.static_data.length(), program);
    if (out.start + out.length > kFilterMemorySize) __builtin_trap();
    uint32_t sum = 0;
    for (uint32_t i = 0; i < out.length; i++) sum += machine.memory()[out.start + i];
    (void)sum;
  }
  return 0;
}
