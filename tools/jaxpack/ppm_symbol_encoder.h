#pragma once
#include <cstdint>
#include <memory>

#include "tools/jaxpack/ppm_range_encoder.h"

class PpmModel;

namespace jaxpack {

// Codes one byte (0 to 255) in the model's current context and updates the
// model, exactly as the decoder's step does on its side.
void encode_ppm_symbol(PpmModel& model, PpmRangeEncoder& coder, int symbol);

// The encoding side of the unpacker's PPM model: the same model object, its
// updates and its escape and SEE choices, with the symbol's interval coded
// instead of searched for.
class PpmSymbolEncoder {
 public:
  PpmSymbolEncoder();
  ~PpmSymbolEncoder();

  // A fresh model of this order in an arena of memory_bytes, as the decoder
  // sets it up for a header with the new-model bit.
  void start_model(int order, uint32_t memory_bytes);

  // Codes one byte (0 to 255) and updates the model.
  void encode(PpmRangeEncoder& coder, int symbol);

 private:
  std::unique_ptr<PpmModel> model_;
};

}  // namespace jaxpack
