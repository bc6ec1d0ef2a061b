#include "unpack/lz_input.h"

#include <cstring>

namespace {
// Below this position new bytes are appended; moving a small tail every
// time would cost more than it saves.
constexpr int32_t kMoveThreshold = 0x4000;
// The main loop consumes at most 8 bytes per symbol and the table reader
// refills on its own, so 30 bytes of margin keep every read of a healthy
// stream within the valid bytes.
constexpr int32_t kRefillMargin = 30;
}  // namespace

bool LzInput::fill() {
  const int32_t kept = input_end - reader.byte_pos;
  if (kept < 0) return false;
  uint8_t* buffer = reader.buffer();
  if (reader.byte_pos > kMoveThreshold) {
    if (kept > 0) std::memmove(buffer, buffer + reader.byte_pos, static_cast<size_t>(kept));
    reader.byte_pos = 0;
    input_end = kept;
  }
  // Whole multiples of 16 keep every request a whole number of cipher blocks.
  const int32_t want = (BitReader::kBufferSize - input_end) & ~15;
  int32_t got = 0;
  if (want > 0) {
    got = io->read_packed(buffer + input_end, want);
    if (got > want) got = want;  // a channel may not overrun the buffer
    if (got > 0) input_end += got;
  }
  refill_mark = input_end - kRefillMargin;
  return got >= 0;
}
