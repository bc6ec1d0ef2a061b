// PPM decoding speed on two kinds of installer content, C/C++ headers as
// text and 32-bit Windows DLLs as x86 code, at order 6 with a 64 MiB arena:
// our decoder against the C core of the system's python3-ppmd (the same
// model with another range coder) on the same content, order and memory.
// Ours decodes through the LZ decoder, as the module does, a stream packed
// with the test suite's PPM encoder (one PPM block per set). Also the packed
// sizes against xz -6. Each set is capped at kSetCap bytes.
// MB = 10^6 bytes, thread CPU time, best of kRounds, contenders take turns.
//
// The anchor is driven from C through its extension module's exported
// functions, as a black box: we declare our own prototypes and give it
// opaque, generously sized and aligned buffers for its model and its range
// decoder. The calling convention, as found by calling it:
//   void Ppmd7_Construct(model*);
//   int  Ppmd7_Alloc(model*, uint32_t bytes, const Allocator*);  nonzero: ok
//   void Ppmd7_Init(model*, unsigned order);
//   void Ppmd7_Free(model*, const Allocator*);
//   int  Ppmd7z_RangeDec_Init(decoder*);                          nonzero: ok
//   int  Ppmd7_DecodeSymbol(model*, decoder*);                   byte, or < 0
// where Allocator is {void* (*alloc)(const void*, size_t); void (*free)(const
// void*, void*)}, the decoder state holds two 32-bit words and then, at byte
// 8, a pointer to the byte source, and the byte source is a struct whose
// first member is uint8_t (*read)(const void* self). The module needs the
// Python runtime's symbols, so that library is loaded globally first.
// The anchor's input is made by python3-ppmd's own encoder.
#include <dlfcn.h>
#include <unistd.h>
#include <lzma.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/memory_io.h"
#include "bench/sample_sets.h"
#include "crypt/crc32.h"
#include "unpack/lz_decoder.h"

#include "tests/unpack/ppm_test_encoder.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kSetCap = size_t{8} << 20;
constexpr int kRounds = 3;
constexpr int kOrder = 6;
constexpr uint32_t kMemoryMiB = 64;

// --- the anchor ---

struct AnchorAllocator {
  void* (*alloc)(const void*, size_t);
  void (*free)(const void*, void*);
};

struct AnchorByteSource {
  uint8_t (*read)(const void* self);
  const uint8_t* cur;
  const uint8_t* end;
};

uint8_t anchor_read(const void* self) {
  auto* s = static_cast<AnchorByteSource*>(const_cast<void*>(self));
  return s->cur < s->end ? *s->cur++ : 0;
}
void* anchor_alloc(const void*, size_t size) { return std::malloc(size); }
void anchor_free(const void*, void* block) { std::free(block); }

class Anchor {
 public:
  bool load() {
    if (!dlopen("libpython3.11.so.1.0", RTLD_NOW | RTLD_GLOBAL)) return false;
    void* m = dlopen("/usr/lib/python3/dist-packages/_ppmd.abi3.so", RTLD_NOW);
    if (!m) return false;
    construct_ = reinterpret_cast<void (*)(void*)>(dlsym(m, "Ppmd7_Construct"));
    alloc_ = reinterpret_cast<int (*)(void*, uint32_t, const AnchorAllocator*)>(dlsym(m, "Ppmd7_Alloc"));
    init_ = reinterpret_cast<void (*)(void*, unsigned)>(dlsym(m, "Ppmd7_Init"));
    free_ = reinterpret_cast<void (*)(void*, const AnchorAllocator*)>(dlsym(m, "Ppmd7_Free"));
    decoder_init_ = reinterpret_cast<int (*)(void*)>(dlsym(m, "Ppmd7z_RangeDec_Init"));
    decode_ = reinterpret_cast<int (*)(void*, void*)>(dlsym(m, "Ppmd7_DecodeSymbol"));
    return construct_ && alloc_ && init_ && free_ && decoder_init_ && decode_;
  }

  bool decode(const std::vector<uint8_t>& packed, std::vector<uint8_t>& out) {
    alignas(64) static uint8_t model[64 * 1024];
    alignas(64) static uint8_t decoder[4096];
    const AnchorAllocator allocator{anchor_alloc, anchor_free};
    construct_(model);
    if (!alloc_(model, kMemoryMiB << 20, &allocator)) return false;
    init_(model, kOrder);
    AnchorByteSource source{anchor_read, packed.data(), packed.data() + packed.size()};
    std::memset(decoder, 0, sizeof decoder);
    AnchorByteSource* source_ptr = &source;
    std::memcpy(decoder + 8, &source_ptr, sizeof source_ptr);
    bool ok = decoder_init_(decoder) != 0;
    for (size_t i = 0; ok && i < out.size(); i++) {
      const int c = decode_(model, decoder);
      if (c < 0) ok = false;
      out[i] = static_cast<uint8_t>(c);
    }
    free_(model, &allocator);
    return ok;
  }

 private:
  void (*construct_)(void*) = nullptr;
  int (*alloc_)(void*, uint32_t, const AnchorAllocator*) = nullptr;
  void (*init_)(void*, unsigned) = nullptr;
  void (*free_)(void*, const AnchorAllocator*) = nullptr;
  int (*decoder_init_)(void*) = nullptr;
  int (*decode_)(void*, void*) = nullptr;
};

std::vector<uint8_t> anchor_encode(const std::vector<uint8_t>& data) {
  const fs::path dir = fs::temp_directory_path() / ("ppm_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string in = (dir / "in").string();
  const std::string out = (dir / "out").string();
  std::ofstream(in, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  const std::string command =
      "/usr/bin/python3 -c \"import ppmd,sys\n"
      "d=open(sys.argv[1],'rb').read()\n"
      "f=open(sys.argv[2],'wb')\n"
      "e=ppmd.Ppmd7Encoder(f," +
      std::to_string(kOrder) + "," + std::to_string(kMemoryMiB << 20) +
      ")\n"
      "e.encode(d)\n"
      "e.flush()\n"
      "f.close()\" " +
      in + " " + out;
  std::vector<uint8_t> packed;
  if (std::system(command.c_str()) == 0) {
    std::ifstream f(out, std::ios::binary);
    packed.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return packed;
}

// --- ours ---

// One file packed as a single PPM block, as the module reads it: the block
// header where the table header would be, the escape character 2 coded as
// 2 1, and 2 2 at the end.
std::vector<uint8_t> ours_encode(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> chars;
  chars.reserve(data.size() + data.size() / 64 + 2);
  for (uint8_t b : data) {
    chars.push_back(b);
    if (b == 2) chars.push_back(1);
  }
  chars.push_back(2);
  chars.push_back(2);
  std::vector<uint8_t> packed;
  PpmModel model;
  append_ppm_block(packed, model, 0xA0 | (kOrder - 1), kMemoryMiB - 1, 0, kOrder, chars);
  return packed;
}

// The module's path: the LZ decoder with its window and output flushes.
bool ours_decode(const std::vector<uint8_t>& packed, std::vector<uint8_t>& out) {
  bench::MemoryIO io(out.data(), false);
  io.reset(packed);
  LzDecoder decoder(&io);
  decoder.set_up();
  decoder.set_dest_size(static_cast<int64_t>(out.size()));
  decoder.decode_file(29, false);
  return io.written == out.size();
}

void run_set(Anchor& anchor, bool have_anchor, const char* name, const std::vector<uint8_t>& data) {
  const std::string bench_name = std::string("ppm_decode_") + name;
  if (data.empty()) {
    std::printf("BENCH %s SKIPPED (no input files)\n", bench_name.c_str());
    return;
  }
  const std::vector<uint8_t> ours_packed = ours_encode(data);
  const std::vector<uint8_t> anchor_packed = have_anchor ? anchor_encode(data) : std::vector<uint8_t>();

  std::vector<uint8_t> xz_packed(lzma_stream_buffer_bound(data.size()));
  size_t xz_size = 0;
  lzma_easy_buffer_encode(6, LZMA_CHECK_CRC32, nullptr, data.data(), data.size(), xz_packed.data(), &xz_size,
                          xz_packed.size());

  std::vector<uint8_t> out(data.size());
  bench::Contender ours, other;
  for (int round = 0; round < kRounds; round++) {
    ours.time([&] { return ours_decode(ours_packed, out) && out == data; });
    if (!anchor_packed.empty()) other.time([&] { return anchor.decode(anchor_packed, out) && out == data; });
  }
  if (!ours.ok) {
    std::printf("BENCH %s MISMATCH ours\n", bench_name.c_str());
  } else if (anchor_packed.empty() || !other.ok) {
    std::printf("BENCH %s ours=%.2f anchor=UNAVAILABLE\n", bench_name.c_str(),
                bench::mb_per_s(data.size(), ours.best_seconds));
  } else {
    bench::print_rate(bench_name.c_str(), bench::mb_per_s(data.size(), ours.best_seconds),
                      bench::mb_per_s(data.size(), other.best_seconds));
  }
  std::printf("SIZE ppm_%s ours=%zu xz6=%zu (input %zu)\n", name, ours_packed.size(), xz_size, data.size());
  std::fflush(stdout);
}

}  // namespace

int main() {
  Anchor anchor;
  const bool have_anchor = anchor.load();
  run_set(anchor, have_anchor, "text", bench::gather("/usr/include", true, kSetCap, [](const fs::path& p) {
            return bench::has_extension(p, {".h", ".hpp"});
          }));
  run_set(anchor, have_anchor, "x86",
          bench::gather("/usr/lib/i386-linux-gnu/wine/i386-windows", false, kSetCap,
                        [](const fs::path& p) { return bench::has_extension(p, {".dll"}); }));
  return 0;
}
