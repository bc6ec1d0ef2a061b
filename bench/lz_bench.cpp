// LZ decoding speed on three kinds of installer content: C/C++ headers as
// text, Windows DLLs as x86 code, ELF programs. Our decoder (memory in,
// memory out, CRC-32 of the output included) against zlib's inflate of the
// same content packed at level 9, and against libdeflate at level 12 (both
// checking their own Adler-32). Also the packed sizes: jaxpack -m5, gzip -9,
// xz -6. Each set is capped at kSetCap bytes to keep runs short on a shared
// machine. MB = 10^6 bytes, thread CPU time, contenders take turns.
#include <libdeflate.h>
#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "crypt/crc32.h"
#include "unpack/lz_decoder.h"

#include "tools/jaxpack/lz_encoder.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kSetCap = size_t{16} << 20;
constexpr int kRounds = 5;

bool has_extension(const fs::path& p, std::initializer_list<const char*> extensions) {
  const std::string e = p.extension().string();
  for (const char* x : extensions) {
    if (e == x) return true;
  }
  return false;
}

bool is_elf(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  char magic[4] = {};
  f.read(magic, 4);
  return f && std::memcmp(magic, "\x7f" "ELF", 4) == 0;
}

// Regular files (no symbolic links) under root, in path order, concatenated
// up to the cap.
template <typename Accept>
std::vector<uint8_t> gather(const fs::path& root, bool recursive, Accept accept) {
  std::vector<fs::path> paths;
  std::error_code ec;
  auto consider = [&](const fs::directory_entry& entry) {
    if (entry.is_symlink(ec) || !entry.is_regular_file(ec)) return;
    if (accept(entry.path())) paths.push_back(entry.path());
  };
  if (recursive) {
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      consider(*it);
    }
  } else {
    for (const auto& entry : fs::directory_iterator(root, ec)) consider(entry);
  }
  std::sort(paths.begin(), paths.end());
  std::vector<uint8_t> data;
  for (const fs::path& p : paths) {
    if (data.size() >= kSetCap) break;
    std::ifstream f(p, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    data.insert(data.end(), bytes.begin(), bytes.end());
  }
  if (data.size() > kSetCap) data.resize(kSetCap);
  return data;
}

class MemoryIO : public UnpackIO {
 public:
  MemoryIO(const std::vector<uint8_t>& packed, std::vector<uint8_t>& out) : packed_(packed), out_(out) {}
  int32_t read_packed(uint8_t* buffer, int32_t count) override {
    const size_t take = std::min(packed_.size() - pos_, static_cast<size_t>(count));
    std::memcpy(buffer, packed_.data() + pos_, take);
    pos_ += take;
    return static_cast<int32_t>(take);
  }
  void write_unpacked(const uint8_t* data, int32_t length) override {
    std::memcpy(out_.data() + written_, data, static_cast<size_t>(length));
    written_ += static_cast<size_t>(length);
    crc = crc32_update(crc, data, static_cast<uint32_t>(length));
  }
  uint32_t crc = 0xFFFFFFFFu;
  size_t written_ = 0;

 private:
  const std::vector<uint8_t>& packed_;
  std::vector<uint8_t>& out_;
  size_t pos_ = 0;
};

struct Contender {
  double best_seconds = 1e30;
  bool ok = true;
  void time(const std::function<bool()>& run) {
    const double start = bench::thread_cpu_seconds();
    ok = run() && ok;
    best_seconds = std::min(best_seconds, bench::thread_cpu_seconds() - start);
  }
};

void run_set(const char* name, const std::vector<uint8_t>& data) {
  if (data.empty()) {
    std::printf("BENCH lz_decode_%s SKIPPED (no input files)\n", name);
    return;
  }
  jaxpack::LzEncoderOptions options;
  options.level = 5;
  jaxpack::LzEncoder encoder(options);
  const std::vector<uint8_t> ours_packed = encoder.encode(data.data(), data.size(), false);

  uLongf zlib_size = compressBound(static_cast<uLong>(data.size()));
  std::vector<uint8_t> zlib_packed(zlib_size);
  compress2(zlib_packed.data(), &zlib_size, data.data(), static_cast<uLong>(data.size()), 9);
  zlib_packed.resize(zlib_size);

  libdeflate_compressor* compressor = libdeflate_alloc_compressor(12);
  std::vector<uint8_t> deflate_packed(libdeflate_zlib_compress_bound(compressor, data.size()));
  deflate_packed.resize(
      libdeflate_zlib_compress(compressor, data.data(), data.size(), deflate_packed.data(), deflate_packed.size()));
  libdeflate_free_compressor(compressor);

  std::vector<uint8_t> xz_packed(lzma_stream_buffer_bound(data.size()));
  size_t xz_size = 0;
  lzma_easy_buffer_encode(6, LZMA_CHECK_CRC32, nullptr, data.data(), data.size(), xz_packed.data(), &xz_size,
                          xz_packed.size());

  std::vector<uint8_t> out(data.size());
  const uint32_t want_crc = ~crc32_update(0xFFFFFFFFu, data.data(), static_cast<uint32_t>(data.size()));
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  Contender ours, zlib, deflate;
  for (int round = 0; round < kRounds; round++) {
    ours.time([&] {
      MemoryIO io(ours_packed, out);
      LzDecoder decoder(&io);
      decoder.set_up();
      decoder.set_dest_size(static_cast<int64_t>(data.size()));
      decoder.decode_file(29, false);
      return io.written_ == data.size() && ~io.crc == want_crc;
    });
    zlib.time([&] {
      uLongf size = static_cast<uLongf>(out.size());
      return uncompress(out.data(), &size, zlib_packed.data(), static_cast<uLong>(zlib_packed.size())) == Z_OK &&
             size == data.size();
    });
    deflate.time([&] {
      size_t size = 0;
      return libdeflate_zlib_decompress(decompressor, deflate_packed.data(), deflate_packed.size(), out.data(),
                                        out.size(), &size) == LIBDEFLATE_SUCCESS &&
             size == data.size();
    });
  }
  libdeflate_free_decompressor(decompressor);
  if (!ours.ok || !zlib.ok || !deflate.ok) {
    std::printf("BENCH lz_decode_%s MISMATCH ours=%d zlib=%d libdeflate=%d\n", name, ours.ok, zlib.ok, deflate.ok);
    return;
  }
  const double ours_rate = bench::mb_per_s(data.size(), ours.best_seconds);
  bench::print_rate((std::string("lz_decode_") + name).c_str(), ours_rate,
                    bench::mb_per_s(data.size(), zlib.best_seconds));
  bench::print_rate((std::string("lz_decode_") + name + "_vs_libdeflate").c_str(), ours_rate,
                    bench::mb_per_s(data.size(), deflate.best_seconds));
  std::printf("SIZE lz_%s ours=%zu gzip9=%zu xz6=%zu (input %zu)\n", name, ours_packed.size(),
              zlib_packed.size() + 18 - 6, xz_size, data.size());
  std::fflush(stdout);
}

}  // namespace

int main() {
  run_set("headers", gather("/usr/include", true, [](const fs::path& p) { return has_extension(p, {".h", ".hpp"}); }));
  run_set("dll", gather("/usr/lib/x86_64-linux-gnu/wine/x86_64-windows", false,
                        [](const fs::path& p) { return has_extension(p, {".dll"}); }));
  run_set("elf", gather("/usr/bin", false, is_elf));
  return 0;
}
