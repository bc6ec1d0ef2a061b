#pragma once
#include <cstddef>
#include <cstdint>

// The interchangeable ways of computing crc32_update; every one gives the
// same values for every input. crc32_update picks one; tests and the
// benchmark call them directly to pin a path.

// One table step per byte: the reference the others are checked against.
uint32_t crc32_update_bytewise(uint32_t crc, const uint8_t* data, size_t length);

// Slicing by 16: portable, any processor and byte order.
uint32_t crc32_update_sliced(uint32_t crc, const uint8_t* data, size_t length);

// Carry-less multiply folding. Call it only when crc32_clmul_usable() says
// so; short inputs go to the sliced path inside it.
bool crc32_clmul_usable();
uint32_t crc32_update_clmul(uint32_t crc, const uint8_t* data, size_t length);
