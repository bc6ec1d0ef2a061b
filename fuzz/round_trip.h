#pragma once
// The round-trip targets: what follows their option bytes is cut into three
// files of one run, each packed by jaxpack and unpacked by the module's
// decoder through UnpackIO, the same decoder for all three as in an
// extraction; every file must come back byte for byte, or the target traps.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/fuzz_io.h"
#include "unpack/lz_decoder.h"

// An input is the target's option bytes, two 16-bit sizes (big-endian) of
// the first file and of the second, each cut to the bytes there are, and the
// bytes of the files; the third file takes the rest. The first option byte
// is alike in both targets: bits 0-2 the decoder's read size, bit 3 a solid
// run (the second and third file continue the first), bits 4-6 the LZ level
// (1 to 5), bit 7 unpack version 36 instead of 29.
struct RoundTripInput {
  int32_t chunk = 0;
  bool solid = false;
  int level = 0;
  int version = 0;
  size_t sizes[3] = {};
  const uint8_t* files = nullptr;
};

// False when the input is too short for the option bytes and the sizes.
inline bool read_round_trip_input(const uint8_t* data, size_t size, size_t option_bytes, RoundTripInput& in) {
  if (size < option_bytes + 4) return false;
  in.chunk = fuzz_read_chunk(data[0]);
  in.solid = (data[0] & 8) != 0;
  in.level = 1 + (data[0] >> 4 & 7) % 5;
  in.version = data[0] & 0x80 ? 36 : 29;
  const uint8_t* split = data + option_bytes;
  in.files = split + 4;
  size -= option_bytes + 4;
  in.sizes[0] = std::min<size_t>(size_t{split[0]} << 8 | split[1], size);
  in.sizes[1] = std::min<size_t>(size_t{split[2]} << 8 | split[3], size - in.sizes[0]);
  in.sizes[2] = size - in.sizes[0] - in.sizes[1];
  return true;
}

// The packer for these options. Packers are large (hash chains over a 4 MB
// window), so one is kept from input to input while the target's option
// bytes stay the same: each input's first file starts afresh, as a file
// packed on its own does.
template <typename Packer, typename Options>
Packer& packer_for(const uint8_t* option_bytes, size_t count, const Options& options) {
  static std::vector<uint8_t> kept_for;
  static std::unique_ptr<Packer> packer;
  if (!packer || kept_for != std::vector<uint8_t>(option_bytes, option_bytes + count)) {
    packer.reset();
    packer = std::make_unique<Packer>(options);
    kept_for.assign(option_bytes, option_bytes + count);
  }
  return *packer;
}

// Calls part(at, n, last) for the pieces of a file of size bytes, in order, as
// jaxpack reads large files; an empty file is one empty last piece.
template <typename Part>
void for_each_piece(size_t size, size_t piece, Part&& part) {
  for (size_t at = 0;; at += piece) {
    const size_t n = std::min(piece, size - at);
    part(at, n, at + n == size);
    if (at + n == size) return;
  }
}

// pack(data, size, continue_solid) gives one file's packed stream.
template <typename Pack>
void check_round_trip(const RoundTripInput& in, Pack&& pack) {
  FuzzIO io(in.chunk);
  LzDecoder decoder(&io);
  decoder.set_up();
  const uint8_t* data = in.files;
  for (int i = 0; i < 3; i++) {
    const size_t file_size = in.sizes[i];
    const bool continue_solid = in.solid && i > 0;
    const std::vector<uint8_t> packed = pack(data, file_size, continue_solid);
    io.set_stream(packed.data(), packed.size());
    io.expect(data, file_size);
    decoder.set_dest_size(static_cast<int64_t>(file_size));
    decoder.decode_file(in.version, continue_solid);
    if (io.written != file_size) __builtin_trap();
    data += file_size;
  }
}
