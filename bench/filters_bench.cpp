// Speed of the native standard filters (MB/s of block, the largest block
// each takes) and of the filter interpreter (millions of instructions per
// second on a loop of memory and register instructions). There is no other
// implementation to compare with: the anchor of the filters is the goal,
// 1000 MB/s, and that of the interpreter a nominal 100 M instructions/s, so
// a ratio above 1 means the goal is met. MB = 10^6 bytes, thread CPU time.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "unpack/filter_machine.h"
#include "unpack/filter_program.h"
#include "unpack/standard_filters.h"

namespace {

constexpr int kRuns = 7;
constexpr double kFilterGoal = 1000.0;
constexpr double kInterpreterAnchor = 100.0;

// Code-like bytes: a call opcode every few dozen bytes, some IA-64 bundle
// templates with branch slots among them.
std::vector<uint8_t> block_content(size_t size) {
  std::vector<uint8_t> data = bench::pseudo_random_bytes(size);
  for (size_t i = 0; i < size; i += 16) {
    if ((data[i] & 3) == 0) data[i] = 0xE8;
    if ((data[i] & 7) == 1) data[i] = 0x10;
  }
  return data;
}

// Lower-case text in which about one byte in twelve is an escaped capital.
std::vector<uint8_t> text_content(size_t size) {
  std::vector<uint8_t> data = bench::pseudo_random_bytes(size);
  for (size_t i = 0; i < size; i++) {
    const uint8_t r = data[i];
    data[i] = r % 6 == 0 ? ' ' : static_cast<uint8_t>('a' + r % 26);
    if (r % 12 == 1 && i + 1 < size) {
      data[i] = 2;
      data[++i] = static_cast<uint8_t>('a' + r % 26);
    }
  }
  return data;
}

void bench_filter(const char* name, int number, uint32_t length, uint32_t r0, uint32_t r1) {
  std::vector<uint8_t> memory(kFilterMemorySize + 4, 0);
  const std::vector<uint8_t> input = number == kFilterCapitalEscape ? text_content(length) : block_content(length);
  std::memcpy(memory.data(), input.data(), length);
  const uint32_t regs[8] = {r0, r1, 0, kGlobalArea, length, 0, 0x12345, kFilterMemorySize};
  const int reps = 20;
  const double seconds = bench::best_seconds(kRuns, [&] {
    for (int i = 0; i < reps; i++) run_standard_filter(static_cast<uint32_t>(number), memory.data(), regs);
  });
  char full[64];
  std::snprintf(full, sizeof full, "filter_%s", name);
  bench::print_rate(full, bench::mb_per_s(size_t{length} * reps, seconds), kFilterGoal);
}

// The loop: four instructions per round, one of them a byte access to
// memory, one a taken jump; 5 million rounds stay within one run's budget.
void bench_interpreter() {
  FilterMachine machine;
  machine.ensure_memory();
  FilterProgram program;
  // The program is built directly: the assembler belongs to jaxpack.
  auto reg = [&](uint32_t n) {
    Operand op;
    op.kind = OperandKind::kRegister;
    op.value = n;
    op.cell = &machine.registers[n];
    return op;
  };
  auto imm = [](uint32_t v) {
    Operand op;
    op.kind = OperandKind::kImmediate;
    op.value = v;
    return op;
  };
  auto mem = [&](uint32_t n) {
    Operand op;
    op.kind = OperandKind::kMemory;
    op.value = n;
    op.cell = &machine.registers[n];
    return op;
  };
  constexpr uint32_t kRounds = 5000000;
  FilterInstruction code[6];
  code[0].opcode = kOpMov, code[0].first = reg(0), code[0].second = imm(kRounds);
  code[1].opcode = kOpAdd, code[1].first = reg(1), code[1].second = reg(0);
  code[2].opcode = kOpXor, code[2].byte_mode = true, code[2].first = mem(1), code[2].second = reg(0);
  code[3].opcode = kOpDec, code[3].first = reg(0);
  code[4].opcode = kOpJnz, code[4].first = imm(1);
  code[5].opcode = kOpRet;
  program.instructions.set_length(6);
  for (int i = 0; i < 6; i++) program.instructions[i] = code[i];
  for (int i = 0; i < 6; i++) {
    FilterInstruction& in = program.instructions[i];
    if (!in.first.cell) in.first.cell = &in.first.value;
    if (!in.second.cell) in.second.cell = &in.second.value;
  }
  uint8_t global[64] = {};
  const uint32_t regs[7] = {};
  const double seconds = bench::best_seconds(3, [&] { machine.execute_filter(regs, global, 64, nullptr, 0, program); });
  if (machine.registers[0] != 0) {
    std::printf("BENCH vm_interp MISMATCH\n");
    return;
  }
  const double instructions = 1.0 + 4.0 * kRounds + 1.0;
  bench::print_rate("vm_interp", instructions / 1e6 / seconds, kInterpreterAnchor);
}

}  // namespace

int main() {
  bench_filter("x86_call", kFilterX86Call, 0x3BFFF, 0, 0);
  bench_filter("x86_call_jump", kFilterX86CallJump, 0x3BFFF, 0, 0);
  bench_filter("ia64_branch", kFilterIa64Branch, 0x3BFFF, 0, 0);
  bench_filter("rgb_image", kFilterRgbImage, 0x1DFFF, 3 * 640 + 3, 1);
  bench_filter("audio_predict", kFilterAudioPredict, 0x1DFFF, 2, 0);
  bench_filter("byte_delta", kFilterByteDelta, 0x1DFFF, 4, 0);
  bench_filter("capital_escape", kFilterCapitalEscape, 0x1DFFF, 0, 0);
  bench_interpreter();
  return 0;
}
