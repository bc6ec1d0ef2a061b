#include "crypt/crc32.h"

#include "crypt/crc32_kernels.h"
#include "crypt/crc32_tables.h"
#include "crypt/kernel_dispatch.h"

namespace {
// Zero-filled storage (no room in the file), filled on first use.
Crc32SliceTables g_tables;
bool g_built = false;
}  // namespace

constinit const std::array<uint32_t, 256>& Crc32Table = g_tables[0];

const Crc32SliceTables& crc32_slice_tables() {
  if (!g_built) {
    // Filled in place: a constant-evaluated copy would put the 16 KB back
    // into the file.
    fill_crc32_slice_tables(g_tables);
    g_built = true;
  }
  return g_tables;
}

void build_crc32_table() { crc32_slice_tables(); }

namespace {

// Below this length the folding path's fixed cost (combining its lanes and
// reducing the last block) outweighs its speed; header checks and filter
// programs stay on the table path without touching the dispatch pointer.
constexpr uint32_t kFoldingMinimum = 128;

using Crc32Kernel = uint32_t (*)(uint32_t, const uint8_t*, size_t);

// By Crc32Engine.
constexpr KernelChoice<Crc32Kernel> kKernels[] = {
    {crc32_update_sliced, always_usable},
    {crc32_update_clmul, crc32_clmul_usable},
};

uint32_t resolve_and_update(uint32_t crc, const uint8_t* data, size_t length);

constinit KernelDispatch g_long_update(kKernels, &resolve_and_update);

uint32_t resolve_and_update(uint32_t crc, const uint8_t* data, size_t length) {
  return g_long_update.resolve()(crc, data, length);
}

}  // namespace

uint32_t crc32_update(uint32_t crc, const void* data, uint32_t length) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (length < kFoldingMinimum) return crc32_update_sliced(crc, bytes, length);
  return g_long_update.kernel()(crc, bytes, length);
}

bool select_crc32_engine(Crc32Engine engine) { return g_long_update.select(static_cast<size_t>(engine)); }

Crc32Engine crc32_engine() { return static_cast<Crc32Engine>(g_long_update.engine()); }
