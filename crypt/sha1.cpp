/*
 * Computes SHA-1 over a context whose 64-byte buffer collects partial blocks, and hands each
 * compression to a kernel taken from kKernels by Sha1Engine index. g_compress is built with
 * resolve_and_compress as its fallback, which asks g_compress to resolve a kernel and then runs it
 * on the blocks at hand. A context must go through sha1_init before sha1_update, and sha1_final
 * wipes it afterwards.
 */
#include "crypt/sha1.h"

#include <cstring>

#include "crypt/cpu_features.h"
#include "crypt/kernel_dispatch.h"
#include "crypt/secure_wipe.h"
#include "crypt/sha1_kernels.h"

namespace {

using Sha1Kernel = void (*)(uint32_t*, uint8_t*, size_t, bool);

#if defined(__i386__) || defined(__x86_64__)
bool sha_extensions_usable() {
  const CpuFeatures& f = cpu_features();
  // The extension kernel also uses SSSE3 byte shuffles and the SSE4.1 lane extract, so all three
  // flags must be set.
  return f.sha && f.ssse3 && f.sse41;
}
#endif

// By Sha1Engine.
constexpr KernelChoice<Sha1Kernel> kKernels[] = {
    {sha1_compress_portable, always_usable},
#if defined(__i386__) || defined(__x86_64__)
    {sha1_compress_sha_ext, sha_extensions_usable},
#endif
};

void resolve_and_compress(uint32_t* state, uint8_t* blocks, size_t count, bool write_back);

// constinit makes the table and its fallback ready before any dynamic initialiser runs.
constinit KernelDispatch g_compress(kKernels, &resolve_and_compress);

void resolve_and_compress(uint32_t* state, uint8_t* blocks, size_t count, bool write_back) {
  g_compress.resolve()(state, blocks, count, write_back);
}

void compress_blocks(uint32_t* state, uint8_t* blocks, size_t count, bool write_back) {
  g_compress.kernel()(state, blocks, count, write_back);
}

}  // namespace

// The enum value is the index into kKernels, so the table's order must follow Sha1Engine.
bool select_sha1_engine(Sha1Engine engine) { return g_compress.select(static_cast<size_t>(engine)); }

Sha1Engine sha1_engine() { return static_cast<Sha1Engine>(g_compress.engine()); }

Sha1Context::~Sha1Context() { secure_wipe(this, sizeof(*this)); }

void sha1_init(Sha1Context& context) {
  context.state[0] = 0x67452301;
  context.state[1] = 0xEFCDAB89;
  context.state[2] = 0x98BADCFE;
  context.state[3] = 0x10325476;
  context.state[4] = 0xC3D2E1F0;
  context.bit_count = 0;
}

void sha1_transform(uint32_t state[5], uint8_t block[64], bool preserve_input) {
  compress_blocks(state, block, 1, !preserve_input);
}

void sha1_update(Sha1Context& context, uint8_t* data, uint32_t length, bool preserve_input) {
  // Example: with 80 bytes already hashed, fill is 16. An update of 100 bytes completes the buffer
  // with 48 of them and compresses it, finds no whole block in the remaining 52, and buffers
  // those.
  uint32_t fill = static_cast<uint32_t>(context.bit_count >> 3) & 63;
  context.bit_count += static_cast<uint64_t>(length) << 3;
  uint32_t done = 0;
  if (length >= 64 - fill) {
    done = 64 - fill;
    std::memcpy(context.buffer + fill, data, done);
    // Whatever the kernel would leave in our own buffer is never hashed, so
    // it is spared the write-back.
    compress_blocks(context.state, context.buffer, 1, false);
    const uint32_t whole = (length - done) / 64;
    if (whole) {
      compress_blocks(context.state, data + done, whole, !preserve_input);
      done += whole * 64;
    }
    fill = 0;
  }
  if (length > done) std::memcpy(context.buffer + fill, data + done, length - done);
}

void sha1_final(Sha1Context& context, uint32_t digest[5], bool preserve_input) {
  // The padding goes straight into the context's buffer: it never comes from
  // the caller, so no flag value could make it visible, and this is what a
  // byte-by-byte update of 0x80, zeros and the length would leave there.
  const uint64_t bits = context.bit_count;
  uint32_t fill = static_cast<uint32_t>(bits >> 3) & 63;
  context.buffer[fill++] = 0x80;
  // With 61 or more bytes used once the 0x80 is in, the 8-byte length no longer fits, so a padded
  // block is hashed first. A fill of exactly 56 still leaves room for the length.
  if (fill > 56) {
    std::memset(context.buffer + fill, 0, 64 - fill);
    compress_blocks(context.state, context.buffer, 1, false);
    fill = 0;
  }
  std::memset(context.buffer + fill, 0, 56 - fill);
  // The bit count goes in with its most significant byte first.
  for (int k = 0; k < 8; k++) context.buffer[56 + k] = static_cast<uint8_t>(bits >> (56 - 8 * k));
  compress_blocks(context.state, context.buffer, 1, false);
  for (int k = 0; k < 5; k++) digest[k] = context.state[k];
  secure_wipe(&context, sizeof(context));
}
