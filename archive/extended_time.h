#pragma once
#include <cstdint>

#include "archive/block_records.h"
#include "archive/header_cursor.h"

// The extended time field (flag kFileExtendedTime): a 16-bit word of four
// 4-bit groups for the modification (bits 12-15), creation (8-11),
// last-access (4-7) and archiving time (0-3), each followed by its bytes in
// that order. In a group:
inline constexpr unsigned kTimePresent = 0x8;
inline constexpr unsigned kTimeAddSecond = 0x4;
inline constexpr unsigned kTimeExtraBytes = 0x3;  // count of fraction bytes
// Shift of the group of time k (0 modification ... 3 archiving).
constexpr unsigned extended_time_shift(int k) { return 4 * (3 - k); }

// A present time other than the modification time starts with its own 4-byte
// DOS time (the modification time lives at offset 20). Then come n bytes,
// the most significant bytes of the 24-bit fraction, least significant
// first: byte j goes to bit 8 * (3 - n + j).
inline constexpr int kExtendedTimeCount = 4;

// Reads the field at the cursor into block's four times; mtime.dos_time must
// already hold the DOS time of offset 20.
void parse_extended_time(HeaderCursor& cursor, DataBlock& block);
