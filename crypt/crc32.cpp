#include "crypt/crc32.h"

#include <atomic>

#include "crypt/crc32_kernels.h"
#include "crypt/crc32_tables.h"

// Constant-initialised from the compile-time rows, so it lands in read-only
// data and is usable before any start-up code has run.
constinit const std::array<uint32_t, 256> Crc32Table = kCrc32SliceTables[0];

void build_crc32_table() {}

namespace {

// Below this length the folding path's fixed cost (combining its lanes and
// reducing the last block) outweighs its speed; header checks and filter
// programs stay on the table path without touching the dispatch pointer.
constexpr uint32_t kFoldingMinimum = 128;

using UpdateFn = uint32_t (*)(uint32_t, const uint8_t*, size_t);

uint32_t resolve_and_update(uint32_t crc, const uint8_t* data, size_t length);

// The processor is asked once; afterwards long inputs go straight to the
// chosen path through this pointer.
std::atomic<UpdateFn> long_update{&resolve_and_update};

uint32_t resolve_and_update(uint32_t crc, const uint8_t* data, size_t length) {
  const UpdateFn chosen = crc32_clmul_usable() ? &crc32_update_clmul : &crc32_update_sliced;
  long_update.store(chosen, std::memory_order_relaxed);
  return chosen(crc, data, length);
}

}  // namespace

uint32_t crc32_update(uint32_t crc, const void* data, uint32_t length) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (length < kFoldingMinimum) return crc32_update_sliced(crc, bytes, length);
  return long_update.load(std::memory_order_relaxed)(crc, bytes, length);
}
