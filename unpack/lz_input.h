#pragma once
#include <cstdint>

#include "unpack/bit_reader.h"
#include "unpack/unpack_io.h"

// The LZ decoder's packed input: a BitReader over a window of the packed
// stream that is refilled from the data channel ahead of need.
struct LzInput {
  explicit LzInput(UnpackIO* source) : io(source) {}

  // Each file's packed data starts byte-aligned at its own first byte.
  void restart() {
    reader.rewind();
    input_end = 0;
    refill_mark = 0;
  }

  // Appends what the channel has, reading until the buffer is full or the
  // channel gives 0 or -1 (moving the unread bytes to the front first once
  // more than half the buffer is consumed). False when the reader has
  // already run past the valid bytes or the channel reports a read error; the
  // end of the data is not a failure.
  bool fill();

  BitReader reader;
  int32_t input_end = 0;    // end of the valid bytes in the buffer
  int32_t refill_mark = 0;  // the main loop refills once byte_pos passes it
  UnpackIO* io;
};
