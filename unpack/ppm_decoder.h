#pragma once
#include <cstdint>

#include "unpack/lz_input.h"
#include "unpack/ppm_decode_step.h"
#include "unpack/ppm_model.h"
#include "unpack/ppm_range_decoder.h"

// The PPM blocks of the packed stream: a block header, then bytes coded with
// the PPM model through the range decoder. The model and its arena outlive
// blocks and files: a header without the new-model bit continues it.
class PpmDecoder {
 public:
  // Reads a block header from input at its byte position: flags (0x20 new
  // model with the memory byte following, 0x40 escape byte following, order
  // code in bits 0 to 4), then the range decoder's four bytes. Updates escape
  // when the header carries one. False when no model can decode the block:
  // a header without the new-model bit and no model, or the order code 0
  // (which also frees the arena). Running out of memory for the arena is
  // fatal.
  bool start(LzInput& input, int& escape);

  // The next byte, or -1 for a broken stream or model.
  int decode_char() { return ppm_decode_symbol(model_, coder_); }

  // Frees the arena; the next block must start a new model.
  void release();

 private:
  PpmRangeDecoder coder_;
  PpmModel model_;
};
