#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace jaxpack {

// The module's seven built-in filters, by the number its machine gives them.
enum class StandardFilter : uint8_t {
  x86_call = 1,
  x86_call_jump = 2,
  ia64_branch = 3,
  rgb_image = 4,
  audio_predict = 5,
  byte_delta = 6,
  capital_escape = 7,
};

// A filter with the registers its record sets. byte_delta and audio_predict
// take the channel count in r0; rgb_image takes the row stride plus 3 in r0
// and the position of the first red byte in r1. The x86 and IA-64 filters
// take nothing: the module gives them the block's file position itself.
struct FilterParams {
  StandardFilter kind = StandardFilter::x86_call;
  uint32_t r0 = 0;
  uint32_t r1 = 0;
  bool operator==(const FilterParams&) const = default;
};

// The module leaves a block alone when its length (the bytes the filter
// takes) is at or above this.
uint32_t filter_length_limit(StandardFilter kind);

// True when the module's filter is the exact inverse for these parameters:
// rgb_image needs a stride that is a positive multiple of 3 (otherwise the
// filter would read bytes it has not written yet), the channel filters at
// least one channel.
bool filter_params_valid(const FilterParams& params);

// The bytes the module's filter turns back into data[0 .. size), for a block
// that starts at file_position in the unpacked file; capital_escape may
// return more bytes than it was given. A result at or above the length limit
// is no block: the module would pass it through as it is.
std::vector<uint8_t> forward_filter(const FilterParams& params, const uint8_t* data, size_t size,
                                    uint32_t file_position);

}  // namespace jaxpack
