// The x86 filter on Windows code: the 32-bit DLL set packed by jaxpack's
// encoder file by file as one solid run (level 5), once with the filter that
// jaxpack applies to executables and once without. Decode speed of the
// filtered run against the plain one (the module's decoder, CRC-32 of the
// output included), and the packed sizes. The set is capped at kSetCap bytes
// like the LZ benchmark's. MB = 10^6 bytes, thread CPU time, best of rounds.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "crypt/crc32.h"
#include "tools/jaxpack/filter_selection.h"
#include "tools/jaxpack/lz_encoder.h"
#include "unpack/lz_decoder.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kSetCap = size_t{16} << 20;
constexpr int kRounds = 5;

using Bytes = std::vector<uint8_t>;

// The ".dll" files of a folder in name order, whole files up to the cap.
std::vector<Bytes> gather_dlls(const fs::path& root) {
  std::vector<fs::path> paths;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    if (entry.is_symlink(ec) || !entry.is_regular_file(ec) || entry.path().extension() != ".dll") continue;
    paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<Bytes> files;
  size_t total = 0;
  for (const fs::path& p : paths) {
    std::ifstream f(p, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (total + bytes.size() > kSetCap) break;
    total += bytes.size();
    files.push_back(std::move(bytes));
  }
  return files;
}

class MemoryIO : public UnpackIO {
 public:
  const Bytes* packed = nullptr;
  size_t pos = 0;
  uint32_t crc = 0xFFFFFFFFu;
  size_t written = 0;
  int32_t read_packed(uint8_t* buffer, int32_t count) override {
    const size_t take = std::min(packed->size() - pos, static_cast<size_t>(count));
    std::memcpy(buffer, packed->data() + pos, take);
    pos += take;
    return static_cast<int32_t>(take);
  }
  void write_unpacked(const uint8_t* data, int32_t length) override {
    written += static_cast<size_t>(length);
    crc = crc32_update(crc, data, static_cast<uint32_t>(length));
  }
};

struct PackedRun {
  std::vector<Bytes> files;
  size_t size = 0;
};

PackedRun pack(const std::vector<Bytes>& files, bool filter) {
  jaxpack::LzEncoder encoder({5});
  jaxpack::FilterChoice choice;
  choice.executables = filter;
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
  MemoryIO io;
  LzDecoder decoder(&io);
  decoder.set_up();
  bool ok = true;
  for (size_t i = 0; i < files.size(); i++) {
    io.packed = &run.files[i];
    io.pos = 0;
    io.crc = 0xFFFFFFFFu;
    io.written = 0;
    decoder.set_dest_size(static_cast<int64_t>(files[i].size()));
    decoder.decode_file(29, i > 0);
    ok = ok && io.written == files[i].size() && ~io.crc == crcs[i];
  }
  return ok;
}

}  // namespace

int main() {
  const std::vector<Bytes> files = gather_dlls("/usr/lib/i386-linux-gnu/wine/i386-windows");
  if (files.empty()) {
    std::printf("BENCH lz_decode_x86 SKIPPED (no input files)\n");
    return 0;
  }
  size_t input = 0;
  std::vector<uint32_t> crcs;
  for (const Bytes& f : files) {
    input += f.size();
    crcs.push_back(~crc32_update(0xFFFFFFFFu, f.data(), static_cast<uint32_t>(f.size())));
  }
  const PackedRun filtered = pack(files, true);
  const PackedRun plain = pack(files, false);
  double filtered_best = 1e30, plain_best = 1e30;
  bool ok = true;
  for (int round = 0; round < kRounds; round++) {
    double start = bench::thread_cpu_seconds();
    ok = decode(filtered, files, crcs) && ok;
    filtered_best = std::min(filtered_best, bench::thread_cpu_seconds() - start);
    start = bench::thread_cpu_seconds();
    ok = decode(plain, files, crcs) && ok;
    plain_best = std::min(plain_best, bench::thread_cpu_seconds() - start);
  }
  if (!ok) {
    std::printf("BENCH lz_decode_x86 MISMATCH\n");
    return 1;
  }
  bench::print_rate("lz_decode_x86", bench::mb_per_s(input, filtered_best), bench::mb_per_s(input, plain_best));
  std::printf("SIZE lz_x86 filtered=%zu plain=%zu gain=%.1f%% (input %zu, %zu files)\n", filtered.size, plain.size,
              100.0 * (1.0 - static_cast<double>(filtered.size) / static_cast<double>(plain.size)), input,
              files.size());
  return 0;
}
