/*
 * Reads a PPM block header, then either continues the model kept from earlier blocks or builds a
 * new one from the header's order and memory byte, and starts the range decoder on the bytes that
 * follow.
 */
#include "unpack/ppm_decoder.h"

#include "runtime/error_reports.h"

bool PpmDecoder::start(LzInput& input, int& escape) {
  const uint32_t flags = ppm_input_byte(input);
  const bool new_model = (flags & 0x20) != 0;
  uint32_t memory = 0;
  if (new_model) {
    memory = ppm_input_byte(input);
  } else if (model_.arena.size() == 0) {
    return false;
  }
  if (flags & 0x40) escape = static_cast<int>(ppm_input_byte(input));
  coder_.start(&input);
  if (new_model) {
    int order = static_cast<int>(flags & 0x1F) + 1;
    // Order codes above 16 step by three: flags 16 give order 17, then 16 + 1 * 3 = 19.
    if (order > 16) order = 16 + (order - 16) * 3;
    if (order == 1) {
      release();
      return false;
    }
    if (!model_.arena.allocate((memory + 1) << 20)) fatal_out_of_memory();
    model_.start(order);
  }
  return model_.min_context != 0;
}

void PpmDecoder::release() {
  model_.arena.release();
  model_.min_context = 0;
}
