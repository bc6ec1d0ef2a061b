// Arbitrary packed input for the LZ decoder, alone or as the solid successor
// of a first stream. Header bytes: flags (bit 0: two files, the second solid;
// bits 1-3: read chunk size), the unpacked size in 16-byte units (2 bytes),
// and the length of the first stream (2 bytes) when there are two.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_io.h"
#include "unpack/lz_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const bool two_files = data[0] & 1;
  const int32_t chunk = fuzz_read_chunk(data[0] >> 1);
  const int64_t dest_size = ((data[1] << 8) | data[2]) * int64_t{16};
  size_t first_size = (static_cast<size_t>(data[3]) << 8) | data[4];
  data += 5;
  size -= 5;
  if (!two_files) first_size = size;
  if (first_size > size) first_size = size;

  FuzzIO io(chunk);
  LzDecoder decoder(&io);
  decoder.set_up();
  decoder.set_dest_size(dest_size);
  io.set_stream(data, first_size);
  decoder.decode_file(29, false);
  if (io.written > static_cast<uint64_t>(dest_size)) __builtin_trap();
  if (two_files) {
    io.set_stream(data + first_size, size - first_size);
    decoder.decode_file(36, true);
    if (io.written > static_cast<uint64_t>(dest_size)) __builtin_trap();
  }
  return 0;
}
