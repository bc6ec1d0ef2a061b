/*
 * Tests BitReader, which takes fields most significant bit first, and the forms read_number picks
 * by a two-bit prefix. Also tests LzInput's refill, which keeps unread bytes and moves them to the
 * front only once the read position passes half of the 32 KB of data loaded. Bit patterns are
 * written as '0'/'1' strings and packed by bytes_of_bits, and memory channels serve the data.
 */
#include "unpack/bit_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unpack/memory_unpack_io.h"
#include "unpack/lz_input.h"

namespace {

// Bit i goes into byte i/8 under mask 0x80 >> (i%8); for example, "101" becomes 0xA0. Four zero
// bytes follow the last byte, so a reader that runs a little past the end sees zeros.
std::vector<uint8_t> bytes_of_bits(const std::string& bits) {
  std::vector<uint8_t> bytes((bits.size() + 7) / 8 + 4, 0);
  for (size_t i = 0; i < bits.size(); i++) {
    if (bits[i] == '1') bytes[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
  }
  return bytes;
}

TEST(BitReader, FieldsAreTakenMostSignificantBitFirstAcrossBytes) {
  const uint8_t data[] = {0xA5, 0x3C, 0xFF, 0x01};
  BitReader reader;
  reader.load(data, sizeof data);
  EXPECT_EQ(reader.peek16(), 0xA53Cu);
  EXPECT_EQ(reader.read_bits(3), 0b101u);
  EXPECT_EQ(reader.peek16(), 0x29E7u);  // 0xA53CFF << 3, low 16 bits of the top 19
  EXPECT_EQ(reader.read_bits(16), 0x29E7u);
  // 3 + 16 = 19 bits were read, which is two whole bytes and 3 bits.
  EXPECT_EQ(reader.byte_pos, 2);
  EXPECT_EQ(reader.bit_pos, 3);
  reader.align_to_byte();
  EXPECT_EQ(reader.byte_pos, 3);
  EXPECT_EQ(reader.bit_pos, 0);
  // Already at a byte boundary, so this second align does nothing.
  reader.align_to_byte();
  EXPECT_EQ(reader.byte_pos, 3);
  EXPECT_EQ(reader.read_bits(8), 0x01u);
  // Past a loaded record the reader sees zeros, not an older record.
  EXPECT_EQ(reader.read_bits(16), 0u);
}

TEST(BitReader, ReadNumberForms) {
  struct Case {
    const char* bits;
    uint32_t value;
    int consumed;
  };
  // As these cases show, "00" is followed by 4 bits and "10" or "11" by 16 or 32. After "01", a
  // nibble 0000 means the next 8 bits are the low byte of 0xFFFFFFxx, 14 bits in all. Any other
  // nibble makes 8 bits the value, 10 bits in all.
  const Case cases[] = {
      {"000101", 5, 6},
      {"01"
       "0000"
       "11111111",
       0xFFFFFFFF, 14},
      {"01"
       "0000"
       "00000000",
       0xFFFFFF00, 14},
      {"01"
       "0001"
       "0000",
       16, 10},
      {"01"
       "1111"
       "1111",
       255, 10},
      {"10"
       "1000000000000001",
       0x8001, 18},
      {"11"
       "1000000000000010"
       "0000000000000011",
       0x80020003, 34},
  };
  for (const Case& c : cases) {
    // A trailing 1 follows each form, so reading even one bit too many changes the value or the
    // count.
    const std::vector<uint8_t> data = bytes_of_bits(std::string(c.bits) + "1");
    BitReader reader;
    reader.load(data.data(), static_cast<int32_t>(data.size()));
    EXPECT_EQ(reader.read_number(), c.value) << c.bits;
    EXPECT_EQ(reader.byte_pos * 8 + reader.bit_pos, c.consumed) << c.bits;
  }
}

std::vector<uint8_t> pattern(size_t size) {
  std::vector<uint8_t> data(size);
  // The i/256 term makes bytes 256 apart differ, so a byte at the wrong offset shows up.
  for (size_t i = 0; i < size; i++) data[i] = static_cast<uint8_t>(i * 13 + i / 256);
  return data;
}

TEST(LzInput, RefillAppendsUpToHalfTheBufferAndMovesBeyond) {
  const std::vector<uint8_t> data = pattern(100000);
  struct Case {
    int32_t byte_pos;
    bool moves;
  };
  // At position 16384 nothing moves. At 16385 the 32768 − 16385 = 16383 unread bytes go to the
  // start of the buffer.
  for (const Case c : {Case{16384, false}, Case{16385, true}}) {
    MemoryUnpackIO io(data);
    LzInput input(&io);
    input.restart();
    ASSERT_TRUE(input.fill());
    ASSERT_EQ(input.input_end, 32768);
    // The refill mark sits 30 bytes before the end of the input.
    EXPECT_EQ(input.refill_mark, 32768 - 30);
    input.reader.byte_pos = c.byte_pos;
    ASSERT_TRUE(input.fill());
    if (c.moves) {
      EXPECT_EQ(input.reader.byte_pos, 0);
      // 16,383 kept bytes, then 16,384 more: the request is cut to a multiple of 16.
      EXPECT_EQ(input.input_end, 16383 + 16384);
      EXPECT_EQ(input.reader.buffer()[0], data[16385]);
      EXPECT_EQ(input.reader.buffer()[16383], data[32768]);
    } else {
      EXPECT_EQ(input.reader.byte_pos, 16384);
      EXPECT_EQ(input.input_end, 32768);
      EXPECT_EQ(input.reader.buffer()[16384], data[16384]);
    }
  }
}

TEST(LzInput, EndOfDataIsNotAFailureButRunningPastItAndReadErrorsAre) {
  // The channel hands over at most 7 bytes per read, so filling 100 bytes takes many reads.
  MemoryUnpackIO io(pattern(100), 7);
  LzInput input(&io);
  input.restart();
  // Short reads are asked again until the channel has nothing more.
  ASSERT_TRUE(input.fill());
  EXPECT_EQ(input.input_end, 100);
  ASSERT_TRUE(input.fill());
  EXPECT_EQ(input.input_end, 100);
  // 100 − 30: the mark follows the end of the input, even when that end is short.
  EXPECT_EQ(input.refill_mark, 70);
  // Standing exactly at the end of the input is still allowed; one byte beyond it fails.
  input.reader.byte_pos = 100;
  EXPECT_TRUE(input.fill());
  input.reader.byte_pos = 101;
  EXPECT_FALSE(input.fill());

  MemoryUnpackIO failing(pattern(100));
  // Reads fail from the first one on, so the first fill already reports failure.
  failing.fail_after_reads(0);
  LzInput broken(&failing);
  broken.restart();
  EXPECT_FALSE(broken.fill());
}

}  // namespace
