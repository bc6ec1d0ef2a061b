// Arbitrary PPM blocks: a header (flags, memory byte, escape byte) and coded
// bytes, then optionally a second header where the first block stopped, which
// continues or replaces the model. Control bytes in front: byte 0 bits 0-2
// the read chunk size, bit 3 a second block; bytes 1 and 2 the number of
// characters to take from the first block, in fours. Memory bytes are cut to
// 1 or 2 MB arenas, so that the model fills up and restarts under the fuzzer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_io.h"
#include "unpack/lz_input.h"
#include "unpack/ppm_decoder.h"

namespace {

// The header about to be read, with its memory byte (if any) made small.
void shrink_arena_request(LzInput& input) {
  BitReader& reader = input.reader;
  if (reader.byte_pos + 1 >= input.input_end) return;
  uint8_t* header = reader.buffer() + reader.byte_pos;
  if (header[0] & 0x20) header[1] &= 1;
}

void decode(PpmDecoder& ppm, uint32_t count) {
  for (uint32_t i = 0; i < count; i++) {
    const int c = ppm.decode_char();
    if (c < -1 || c > 255) __builtin_trap();
    if (c < 0) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int32_t chunk = fuzz_read_chunk(data[0]);
  const bool two_blocks = (data[0] & 8) != 0;
  const uint32_t first_count = ((uint32_t{data[1]} << 8) | data[2]) * 4;
  FuzzIO io(chunk);
  io.set_stream(data + 3, size - 3);
  LzInput input(&io);
  input.restart();
  input.fill();
  PpmDecoder ppm;
  int escape = 2;
  shrink_arena_request(input);
  if (ppm.start(input, escape)) decode(ppm, first_count);
  if (escape < 0 || escape > 255) __builtin_trap();
  if (two_blocks) {
    // As the LZ decoder does before a header, refill when near the end.
    if (input.reader.byte_pos > input.input_end - 25) input.fill();
    shrink_arena_request(input);
    if (ppm.start(input, escape)) decode(ppm, 1 << 18);
  }
  return 0;
}
