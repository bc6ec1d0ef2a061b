// Speed of the native standard filters (MB/s of block, the largest block
// each takes) and of the filter interpreter (millions of instructions per
// second on a loop of memory and register instructions). There is no other
// implementation to compare with: the anchor of the filters is the goal,
// 1000 MB/s, and that of the interpreter a nominal 100 M instructions/s, so
// a ratio above 1 means the goal is met. MB = 10^6 bytes, thread CPU time.
// Then lz_decode_x86: the x86 filter on real Windows code (see bench_x86_set),
// and x86_filter_code: its gain on the code sections against that of xz's
// x86 filter (percent of the packed size saved, each with its own back end).
#include <lzma.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/memory_io.h"
#include "bench/sample_sets.h"
#include "crypt/crc32.h"
#include "tools/jaxpack/filter_selection.h"
#include "tools/jaxpack/lz_encoder.h"
#include "unpack/lz_decoder.h"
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
  const std::vector<uint8_t> input =
      number == kFilterCapitalEscape ? text_content(length) : block_content(length);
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
  const double seconds =
      bench::best_seconds(3, [&] { machine.execute_filter(regs, global, 64, nullptr, 0, program); });
  if (machine.registers[0] != 0) {
    std::printf("BENCH vm_interp MISMATCH\n");
    return;
  }
  const double instructions = 1.0 + 4.0 * kRounds + 1.0;
  bench::print_rate("vm_interp", instructions / 1e6 / seconds, kInterpreterAnchor);
}

constexpr size_t kSetCap = size_t{16} << 20;
constexpr int kSetRounds = 5;

using Bytes = std::vector<uint8_t>;

struct PackedRun {
  std::vector<Bytes> files;
  size_t size = 0;
};

PackedRun pack(const std::vector<Bytes>& files, const jaxpack::FilterChoice& choice) {
  jaxpack::LzEncoder encoder({5});
  PackedRun run;
  for (size_t i = 0; i < files.size(); i++) {
    const Bytes& data = files[i];
    const jaxpack::FilteredFile f = jaxpack::apply_filters(choice, data.data(), data.size());
    run.files.push_back(f.blocks.empty() ? encoder.encode(data.data(), data.size(), i > 0)
                                         : encoder.encode(f.bytes.data(), f.bytes.size(), i > 0, f.blocks));
    run.size += run.files.back().size();
  }
  return run;
}

// Unpacks the run; false when a file does not come out as it went in.
bool decode(const PackedRun& run, const std::vector<Bytes>& files, const std::vector<uint32_t>& crcs) {
  bench::MemoryIO io(nullptr, true);
  LzDecoder decoder(&io);
  decoder.set_up();
  bool ok = true;
  for (size_t i = 0; i < files.size(); i++) {
    io.reset(run.files[i]);
    decoder.set_dest_size(static_cast<int64_t>(files[i].size()));
    decoder.decode_file(29, i > 0);
    ok = ok && io.written == files[i].size() && ~io.crc == crcs[i];
  }
  return ok;
}

// The size of data packed by xz's LZMA2 (preset 6) as a raw stream, with
// xz's x86 filter in front when asked.
size_t xz_size(const Bytes& data, bool x86) {
  lzma_options_lzma lzma2{};
  lzma_lzma_preset(&lzma2, 6);
  lzma_filter chain[3];
  int n = 0;
  if (x86) chain[n++] = {LZMA_FILTER_X86, nullptr};
  chain[n++] = {LZMA_FILTER_LZMA2, &lzma2};
  chain[n] = {LZMA_VLI_UNKNOWN, nullptr};
  Bytes out(data.size() + data.size() / 8 + 4096);
  size_t out_size = 0;
  if (lzma_raw_buffer_encode(chain, nullptr, data.data(), data.size(), out.data(), &out_size, out.size()) !=
      LZMA_OK) {
    return 0;
  }
  return out_size;
}

// The x86 filter on Windows code: the 32-bit DLL set packed by jaxpack's
// encoder file by file as one solid run (level 5), once with the filter that
// jaxpack applies to executables and once without. Decode speed of the
// filtered run against the plain one (the module's decoder, CRC-32 of the
// output included; the anchor here is our own unfiltered decode), and the
// packed sizes. The set is capped at kSetCap bytes like the LZ benchmark's.
void bench_x86_set() {
  const std::vector<Bytes> files =
      bench::gather_files("/usr/lib/i386-linux-gnu/wine/i386-windows", false, kSetCap,
                          [](const bench::fs::path& p) { return bench::has_extension(p, {".dll"}); });
  if (files.empty()) {
    std::printf("BENCH lz_decode_x86 SKIPPED (no input files)\n");
    return;
  }
  size_t input = 0;
  std::vector<uint32_t> crcs;
  for (const Bytes& f : files) {
    input += f.size();
    crcs.push_back(~crc32_update(0xFFFFFFFFu, f.data(), static_cast<uint32_t>(f.size())));
  }
  jaxpack::FilterChoice none;
  none.executables = false;
  const PackedRun filtered = pack(files, {});
  const PackedRun plain = pack(files, none);
  double filtered_best = 1e30, plain_best = 1e30;
  bool ok = true;
  for (int round = 0; round < kSetRounds; round++) {
    double start = bench::thread_cpu_seconds();
    ok = decode(filtered, files, crcs) && ok;
    filtered_best = std::min(filtered_best, bench::thread_cpu_seconds() - start);
    start = bench::thread_cpu_seconds();
    ok = decode(plain, files, crcs) && ok;
    plain_best = std::min(plain_best, bench::thread_cpu_seconds() - start);
  }
  if (!ok) {
    std::printf("BENCH lz_decode_x86 MISMATCH\n");
    return;
  }
  bench::print_rate("lz_decode_x86", bench::mb_per_s(input, filtered_best),
                    bench::mb_per_s(input, plain_best));
  std::printf("SIZE lz_x86 filtered=%zu plain=%zu gain=%.1f%% (input %zu, %zu files)\n", filtered.size,
              plain.size,
              100.0 * (1.0 - static_cast<double>(filtered.size) / static_cast<double>(plain.size)), input,
              files.size());
  // Most of these files is debugging data; their code sections alone show
  // what the filter does where it applies. Each file's code is one file of
  // a solid run for our encoder (the filter takes file positions) and one
  // stretch of a single stream for xz's LZMA2 with and without its x86
  // filter: the same bytes through each format's own back end.
  std::vector<Bytes> code;
  Bytes joined;
  for (const Bytes& f : files) {
    Bytes one;
    for (const jaxpack::ByteRange& r : jaxpack::x86_code_ranges(f.data(), f.size())) {
      one.insert(one.end(), f.begin() + static_cast<std::ptrdiff_t>(r.begin),
                 f.begin() + static_cast<std::ptrdiff_t>(r.end));
    }
    if (one.empty()) continue;
    joined.insert(joined.end(), one.begin(), one.end());
    code.push_back(std::move(one));
  }
  jaxpack::FilterChoice e8;
  e8.chain = {{jaxpack::kExecutableFilter}};
  const size_t code_filtered = pack(code, e8).size, code_plain = pack(code, none).size;
  const size_t xz_filtered = xz_size(joined, true), xz_plain = xz_size(joined, false);
  const auto gain = [](size_t filtered_size, size_t plain_size) {
    return 100.0 * (1.0 - static_cast<double>(filtered_size) / static_cast<double>(plain_size));
  };
  std::printf("SIZE lz_x86_code filtered=%zu plain=%zu xz_filtered=%zu xz_plain=%zu (input %zu)\n",
              code_filtered, code_plain, xz_filtered, xz_plain, joined.size());
  std::printf("SIZE x86_filter_code ours=%.2f%% anchor=%.2f%% ratio=%.2f\n", gain(code_filtered, code_plain),
              gain(xz_filtered, xz_plain), gain(code_filtered, code_plain) / gain(xz_filtered, xz_plain));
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
  bench_x86_set();
  return 0;
}
