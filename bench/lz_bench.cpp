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
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/memory_io.h"
#include "bench/sample_sets.h"
#include "crypt/crc32.h"
#include "unpack/lz_decoder.h"

#include "tools/jaxpack/lz_encoder.h"

namespace {

constexpr size_t kSetCap = size_t{16} << 20;
constexpr int kRounds = 5;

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
  deflate_packed.resize(libdeflate_zlib_compress(compressor, data.data(), data.size(), deflate_packed.data(),
                                                 deflate_packed.size()));
  libdeflate_free_compressor(compressor);

  std::vector<uint8_t> xz_packed(lzma_stream_buffer_bound(data.size()));
  size_t xz_size = 0;
  lzma_easy_buffer_encode(6, LZMA_CHECK_CRC32, nullptr, data.data(), data.size(), xz_packed.data(), &xz_size,
                          xz_packed.size());

  std::vector<uint8_t> out(data.size());
  const uint32_t want_crc = ~crc32_update(0xFFFFFFFFu, data.data(), static_cast<uint32_t>(data.size()));
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  bench::Contender ours, zlib, deflate;
  for (int round = 0; round < kRounds; round++) {
    ours.time([&] {
      bench::MemoryIO io(out.data(), true);
      io.reset(ours_packed);
      LzDecoder decoder(&io);
      decoder.set_up();
      decoder.set_dest_size(static_cast<int64_t>(data.size()));
      decoder.decode_file(29, false);
      return io.written == data.size() && ~io.crc == want_crc;
    });
    zlib.time([&] {
      uLongf size = static_cast<uLongf>(out.size());
      return uncompress(out.data(), &size, zlib_packed.data(), static_cast<uLong>(zlib_packed.size())) ==
                 Z_OK &&
             size == data.size();
    });
    deflate.time([&] {
      size_t size = 0;
      return libdeflate_zlib_decompress(decompressor, deflate_packed.data(), deflate_packed.size(),
                                        out.data(), out.size(), &size) == LIBDEFLATE_SUCCESS &&
             size == data.size();
    });
  }
  libdeflate_free_decompressor(decompressor);
  if (!ours.ok || !zlib.ok || !deflate.ok) {
    std::printf("BENCH lz_decode_%s MISMATCH ours=%d zlib=%d libdeflate=%d\n", name, ours.ok, zlib.ok,
                deflate.ok);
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
  using bench::fs::path;
  run_set("headers", bench::gather("/usr/include", true, kSetCap, [](const path& p) {
            return bench::has_extension(p, {".h", ".hpp"});
          }));
  run_set("dll", bench::gather("/usr/lib/x86_64-linux-gnu/wine/x86_64-windows", false, kSetCap,
                               [](const path& p) { return bench::has_extension(p, {".dll"}); }));
  run_set("elf", bench::gather("/usr/bin", false, kSetCap, bench::is_elf));
  return 0;
}
