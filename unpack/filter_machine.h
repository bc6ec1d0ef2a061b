#pragma once
#include <cstdint>

#include "unpack/bit_reader.h"
#include "unpack/filter_program.h"
#include "unpack/standard_filters.h"

// The interpreter for filter programs: eight 32-bit registers (R7 the stack
// pointer), three flags and 256 KB of memory in which every address wraps,
// so no program reaches outside it. A run has a budget of instructions; a
// program that exhausts it, or fails otherwise, is disabled for good.
class FilterMachine {
 public:
  static constexpr uint32_t kFlagCarry = 0x00000001;
  static constexpr uint32_t kFlagZero = 0x00000002;
  static constexpr uint32_t kFlagSign = 0x80000000;
  static constexpr uint32_t kGlobalSize = 0x2000;
  static constexpr int32_t kInstructionBudget = 25000000;

  struct Output {
    uint32_t start = 0;
    uint32_t length = 0;
  };

  FilterMachine() = default;
  ~FilterMachine();
  FilterMachine(const FilterMachine&) = delete;
  FilterMachine& operator=(const FilterMachine&) = delete;

  // Allocates the memory on first use (running out is fatal). It starts
  // zeroed and keeps its contents from run to run.
  void ensure_memory();
  uint8_t* memory() { return memory_; }

  // Parses program code into program, with operand cells pointing at this
  // machine's registers.
  void parse_program(const uint8_t* bytes, int32_t length, FilterProgram& program) {
    parse_filter_program(bytes, length, reader_, registers, program);
  }

  // One run: R0 to R6 from initial, the global data (at most 8 KB) and then
  // the static data (in what room is left) at the global area, R7 at the top
  // of memory. The block must already be at address 0 (ensure_memory first).
  // Returns where the output lies; an output that would reach past the
  // memory is empty.
  Output execute_filter(const uint32_t* initial, const uint8_t* global_data, int32_t global_size,
                        const uint8_t* static_data, int32_t static_size, FilterProgram& program);

  uint32_t registers[8] = {};
  uint32_t flags = 0;
  // The format's budget; only fuzz targets lower it, to keep runs short.
  int32_t instruction_budget = kInstructionBudget;

 private:
  // False when the budget runs out.
  bool run_program(FilterProgram& program);

  uint8_t* memory_ = nullptr;
  BitReader reader_;
};
