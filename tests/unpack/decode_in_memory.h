#pragma once
#include <cstdint>
#include <vector>

#include "tests/unpack/memory_unpack_io.h"
#include "unpack/lz_decoder.h"

// One non-solid file through a fresh LZ decoder, the packed bytes handed
// over at most chunk bytes at a time; returns what the decoder wrote.
inline std::vector<uint8_t> decode_in_memory(const std::vector<uint8_t>& packed, int64_t dest_size,
                                             int32_t chunk = 1 << 30, int method = 29) {
  MemoryUnpackIO io(packed, chunk);
  LzDecoder decoder(&io);
  decoder.set_up();
  decoder.set_dest_size(dest_size);
  decoder.decode_file(method, false);
  return io.written;
}
