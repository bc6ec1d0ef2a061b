#include "archive/extended_time.h"

#include <gtest/gtest.h>

#include <vector>

#include "archive/block_parser.h"
#include "tools/jaxpack/block_writer.h"

namespace {

// A file block by hand: 32 fixed bytes with a 1-byte name, then the extended
// time bytes given.
std::vector<uint8_t> file_with_extended_time(const std::vector<uint8_t>& time_bytes) {
  std::vector<uint8_t> b(32, 0);
  b[2] = kBlockFile;
  b[3] = 0x00;
  b[4] = 0x90;  // kBlockHasData | kFileExtendedTime
  const size_t size = 33 + time_bytes.size();
  b[5] = static_cast<uint8_t>(size);
  b[6] = static_cast<uint8_t>(size >> 8);
  b[20] = 0x21;  // DOS time at offset 20
  b[21] = 0x6C;
  b[22] = 0x8E;
  b[23] = 0x5A;
  b[26] = 1;  // name size
  b.push_back('f');
  b.insert(b.end(), time_bytes.begin(), time_bytes.end());
  return b;
}

struct ModificationCase {
  std::vector<uint8_t> bytes;  // field (little-endian) and fraction bytes
  bool add_second;
  uint32_t fraction;
};

TEST(ExtendedTime, ModificationTimeFractionBytesAndOddSecond) {
  const ModificationCase cases[] = {
      {{0x00, 0x80}, false, 0},
      {{0x00, 0xC0}, true, 0},
      {{0x00, 0x90, 0xAB}, false, 0xAB0000},  // n = 1: the byte shifted left by 16
      {{0x00, 0xA0, 0xCD, 0xAB}, false, 0xABCD00},
      {{0x00, 0xB0, 0xEF, 0xCD, 0xAB}, false, 0xABCDEF},
      {{0x00, 0xF0, 0xEF, 0xCD, 0xAB}, true, 0xABCDEF},
      {{0x00, 0x31}, false, 0},  // groups without the present bit read nothing
  };
  for (const ModificationCase& c : cases) {
    const std::vector<uint8_t> bytes = file_with_extended_time(c.bytes);
    FileBlock file;
    const HeaderParse parse = parse_file_block(bytes.data(), bytes.size(), file);
    EXPECT_EQ(file.mtime.dos_time, 0x5A8E6C21u);
    EXPECT_EQ(file.mtime.add_second, c.add_second) << int(c.bytes[1]);
    EXPECT_EQ(file.mtime.fraction, c.fraction) << int(c.bytes[1]);
    EXPECT_FALSE(parse.ran_short) << int(c.bytes[1]);
    EXPECT_EQ(parse.parsed_end, bytes.size()) << int(c.bytes[1]);
  }
}

TEST(ExtendedTime, OtherTimesCarryTheirOwnDosTimeInOrder) {
  // Creation time with one fraction byte and an odd second, no last-access
  // time, archiving time with none; the modification group is empty.
  const std::vector<uint8_t> bytes = file_with_extended_time({
      0x08, 0x0D,              // field: ctime 0xD, atime 0, arctime 0x8
      0x11, 0x22, 0x33, 0x44,  // ctime DOS time
      0x7F,                    // ctime fraction byte
      0x55, 0x66, 0x77, 0x08,  // arctime DOS time
  });
  FileBlock file;
  const HeaderParse parse = parse_file_block(bytes.data(), bytes.size(), file);
  EXPECT_EQ(parse.parsed_end, bytes.size());
  EXPECT_EQ(file.mtime.dos_time, 0x5A8E6C21u);
  EXPECT_FALSE(file.mtime.add_second);
  EXPECT_EQ(file.ctime.dos_time, 0x44332211u);
  EXPECT_TRUE(file.ctime.add_second);
  EXPECT_EQ(file.ctime.fraction, 0x7F0000u);
  EXPECT_FALSE(file.atime.present());
  EXPECT_EQ(file.arctime.dos_time, 0x08776655u);
  EXPECT_EQ(file.arctime.fraction, 0u);
}

TEST(ExtendedTime, WriterAndParserAgreeOnAllFourTimes) {
  jaxpack::DataBlockFields fields;
  fields.name.bytes = {'t'};
  fields.extended_time = true;
  fields.mtime = {0x5A8E6C21, true, 0x000001};
  fields.ctime = {0x5A000000, false, 0x120000};
  fields.atime = {0x5B000000, true, 0x123400};
  fields.arctime = {0x5C000000, false, 0x9ABCDE};
  const std::vector<uint8_t> bytes = jaxpack::write_data_block(fields);
  FileBlock file;
  parse_file_block(bytes.data(), bytes.size(), file);
  const ArchiveTime* want[] = {&fields.mtime, &fields.ctime, &fields.atime, &fields.arctime};
  const ArchiveTime* got[] = {&file.mtime, &file.ctime, &file.atime, &file.arctime};
  for (int k = 0; k < 4; k++) {
    EXPECT_EQ(got[k]->dos_time, want[k]->dos_time) << k;
    EXPECT_EQ(got[k]->add_second, want[k]->add_second) << k;
    EXPECT_EQ(got[k]->fraction, want[k]->fraction) << k;
  }
  EXPECT_EQ(jaxpack::fraction_byte_count(0x120000), 1u);
  EXPECT_EQ(jaxpack::fraction_byte_count(0x123400), 2u);
  EXPECT_EQ(jaxpack::fraction_byte_count(0x000001), 3u);
}

TEST(ExtendedTime, FieldCutShortReadsZeros) {
  std::vector<uint8_t> bytes = file_with_extended_time({0x00, 0xB0, 0xEF, 0xCD, 0xAB});
  bytes.resize(bytes.size() - 2);
  FileBlock file;
  const HeaderParse parse = parse_file_block(bytes.data(), bytes.size(), file);
  EXPECT_TRUE(parse.ran_short);
  EXPECT_EQ(parse.parsed_end, bytes.size());
  EXPECT_EQ(file.mtime.fraction, 0xEFu);
}

}  // namespace
