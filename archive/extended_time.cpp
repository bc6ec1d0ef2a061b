/*
 * Fills the block's four times from the extended time word, reading each present time's DOS time
 * and fraction bytes from the cursor in group order.
 */
#include "archive/extended_time.h"

void parse_extended_time(HeaderCursor& cursor, DataBlock& block) {
  ArchiveTime* const times[kExtendedTimeCount] = {&block.mtime, &block.ctime, &block.atime, &block.arctime};
  const unsigned field = cursor.u16();
  for (int k = 0; k < kExtendedTimeCount; k++) {
    const unsigned group = field >> extended_time_shift(k) & 0xF;
    if (!(group & kTimePresent)) continue;
    ArchiveTime& time = *times[k];
    if (k != 0) time.dos_time = cursor.u32();
    time.add_second = (group & kTimeAddSecond) != 0;
    const unsigned count = group & kTimeExtraBytes;
    uint32_t fraction = 0;
    for (unsigned j = 0; j < count; j++) {
      // With two fraction bytes, the first lands at bit 8 and the second at bit 16; the low byte
      // stays zero.
      fraction |= static_cast<uint32_t>(cursor.u8()) << (8 * (3 - count + j));
    }
    time.fraction = fraction;
  }
}
