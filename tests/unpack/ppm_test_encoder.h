#pragma once
#include <cstdint>
#include <vector>

#include "tools/jaxpack/ppm_symbol_encoder.h"
#include "unpack/ppm_model.h"

// PPM blocks for the decoder's tests, coded with jaxpack's symbol encoder
// over a model the test holds, with headers of the test's choosing.

// A whole PPM block: header (flags, memory byte when bit 5 is set, escape
// byte when bit 6 is set), then data coded with model, then the coder's last
// bytes. With bit 5 the model is started here with the given order (which
// the test states rather than derives from the flags).
inline void append_ppm_block(std::vector<uint8_t>& out, PpmModel& model, uint8_t flags, uint8_t memory,
                             uint8_t escape, int order, const std::vector<uint8_t>& data) {
  out.push_back(flags);
  if (flags & 0x20) out.push_back(memory);
  if (flags & 0x40) out.push_back(escape);
  if (flags & 0x20) {
    model.arena.allocate((uint32_t{memory} + 1) << 20);
    model.start(order);
  }
  jaxpack::PpmRangeEncoder coder;
  coder.start(&out);
  for (uint8_t c : data) jaxpack::encode_ppm_symbol(model, coder, c);
  coder.flush();
}
