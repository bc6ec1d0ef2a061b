#include "unpack/lz_input.h"

#include <cstring>

namespace {
// Below this position new bytes are appended; moving a small tail every
// time would cost more than it saves.
constexpr int32_t kMoveThreshold = 0x4000;
// One pass of the main loop consumes at most 10 bytes (a long match 8, a
// run of literals 10) and the table reader refills on its own, so 30 bytes of margin keep every read of a
// healthy stream within the valid bytes.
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
  // A read may stop short of the request without being at the end (at the
  // end of a volume part); asking again until the channel says 0 keeps the
  // decoder from taking stale bytes behind input_end for stream data.
  int32_t got = 0;
  for (;;) {
    const int32_t want = (BitReader::kBufferSize - input_end) & ~15;
    if (want <= 0) break;
    got = io->read_packed(buffer + input_end, want);
    if (got <= 0) break;
    if (got > want) got = want;  // a channel may not overrun the buffer
    input_end += got;
  }
  refill_mark = input_end - kRefillMargin;
  return got >= 0;
}
