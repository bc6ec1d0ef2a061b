#pragma once
#include <array>
#include <cstdint>

// CRC-32 of IEEE 802.3: reflected polynomial 0xEDB88320, least significant
// bit first. The running value belongs to the caller, who starts it at
// 0xFFFFFFFF and inverts the final result; crc32_update itself never inverts,
// so a value can be carried across any number of calls.

// Entry i is the CRC step for byte value i: crc' = Crc32Table[(crc ^ b) & 0xFF]
// ^ (crc >> 8). Zeros until the table is built.
extern const std::array<uint32_t, 256>& Crc32Table;

// Fills the table (once; later calls change nothing). The first checksum
// does it too.
void build_crc32_table();

// Folds length bytes at data into crc. Any alignment and any split of a buffer
// over several calls gives the same value as one byte-by-byte pass; a length
// of 0 returns crc unchanged.
uint32_t crc32_update(uint32_t crc, const void* data, uint32_t length);

// Which code folds long inputs: carry-less multiplication when the processor
// has it, else the portable table code; both give identical values. Selecting
// an engine the processor lacks returns false and changes nothing.
enum class Crc32Engine { kPortable, kClmul };
bool select_crc32_engine(Crc32Engine engine);
Crc32Engine crc32_engine();
