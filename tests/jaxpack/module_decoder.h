#pragma once
// The module's own LZ decoder over memory, for checking what jaxpack packs.
#include <cstdint>
#include <vector>

#include "tests/unpack/memory_unpack_io.h"
#include "unpack/lz_decoder.h"

// Keeps its state from file to file, as an extraction run does. The packed
// bytes go in pieces of at most chunk bytes, so that refills land mid-table,
// mid-match and inside PPM blocks.
class ModuleDecoder {
 public:
  explicit ModuleDecoder(int32_t chunk = 4096) : io_({}, chunk) { decoder_.set_up(); }

  std::vector<uint8_t> decode(const std::vector<uint8_t>& packed, int64_t size, bool solid,
                              int version = 29) {
    io_.set_packed(packed);
    io_.written.clear();
    decoder_.set_dest_size(size);
    decoder_.decode_file(version, solid);
    return io_.written;
  }

  // How much of the last packed input the decoder took.
  size_t packed_read() const { return io_.packed_read(); }

 private:
  MemoryUnpackIO io_;
  LzDecoder decoder_{&io_};
};
