#pragma once
#include <cstdint>

namespace jaxpack {

// Code lengths (at most max_bits) for symbols with the given frequencies.
// Symbols of frequency 0 get length 0; a lone used symbol gets length 1,
// since the decoder has no zero-length code.
void build_code_lengths(const uint32_t* freq, int count, int max_bits, uint8_t* lengths);

// Canonical codes for the lengths: shorter codes first, and within one length
// in symbol order, which is the order the decoder's tables assume.
void build_canonical_codes(const uint8_t* lengths, int count, uint16_t* codes);

}  // namespace jaxpack
