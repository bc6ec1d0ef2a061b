#pragma once
#include <cstddef>
#include <cstdint>

// Compression kernels behind sha1.cpp. Each hashes block_count consecutive
// 64-byte blocks into state; with write_back set, each block is left holding
// W[64]..W[79] of its own schedule, least significant byte first.
void sha1_compress_portable(uint32_t state[5], uint8_t* blocks, size_t block_count, bool write_back);

// Needs the SHA extensions and SSSE3 / SSE4.1; callers check cpu_features().
// Built on x86 only.
void sha1_compress_sha_ext(uint32_t state[5], uint8_t* blocks, size_t block_count, bool write_back);
