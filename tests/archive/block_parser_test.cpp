/*
 * Checks the header parsers and position helpers on bytes made by the archiver's block writer or
 * by common(), which builds the seven fixed header bytes by hand. A parse fills a block record and
 * returns a HeaderParse whose parsed_end and ran_short say how far the fields were read.
 * data_block_crc_length turns that into the number of bytes header_crc must cover, and
 * next_block_position with block_advances gives where the next block starts and whether that moves
 * forward. Many cases cut the input short to show that parsers read only the bytes they are given,
 * and the last test walks a whole writer-built archive with walk_blocks.
 */
#include "archive/block_parser.h"

#include <gtest/gtest.h>

#include <vector>

#include "archive/header_crc.h"
#include "crypt/crc32.h"
#include "tests/archive/block_walk.h"
#include "tools/jaxpack/block_writer.h"

namespace {
using jaxpack::DataBlockFields;
using jaxpack::encode_name_field;
using jaxpack::WideNameForm;

// A stored file record: data flag set, packed and unpacked size both equal to size, the name in
// the writer's packed wide form and the archive attribute.
DataBlockFields stored_file(const char16_t* name, uint64_t size) {
  DataBlockFields fields;
  fields.flags = kBlockHasData;
  fields.packed_size = fields.unpacked_size = size;
  fields.name = encode_name_field(name, WideNameForm::packed);
  fields.attributes = kAttributeArchive;
  return fields;
}

// The seven fixed bytes with the CRC left zero, then type, flags and size little-endian; size 11
// gives 11 and 0 as the last two bytes.
std::vector<uint8_t> common(uint8_t type, uint16_t flags, uint16_t size) {
  return {0,
          0,
          type,
          static_cast<uint8_t>(flags),
          static_cast<uint8_t>(flags >> 8),
          static_cast<uint8_t>(size),
          static_cast<uint8_t>(size >> 8)};
}

// Sizes 0 to 6 fail even with seven bytes present, and any buffer of fewer than seven bytes fails
// even for a valid size-7 end header.
TEST(BlockHeader, SizeBelowSevenOrCutBeforeSevenBytesIsCorrupt) {
  for (uint16_t size = 0; size <= 6; size++) {
    const std::vector<uint8_t> bytes = common(kBlockFile, 0, size);
    BlockHeader head;
    EXPECT_FALSE(parse_block_header(bytes.data(), bytes.size(), head)) << size;
  }
  const std::vector<uint8_t> bytes = common(kBlockEnd, 0, 7);
  BlockHeader head;
  for (size_t cut = 0; cut < 7; cut++) {
    EXPECT_FALSE(parse_block_header(bytes.data(), cut, head)) << cut;
  }
  ASSERT_TRUE(parse_block_header(bytes.data(), bytes.size(), head));
  EXPECT_EQ(head.type, kBlockEnd);
  EXPECT_EQ(head.size, 7);
}

// header_crc takes crc32 from 0xFFFFFFFF over the bytes from index 2 on, inverts it and keeps the
// low 16 bits; for this 7-byte end header that covers 5 bytes.
TEST(BlockHeader, CrcIsLow16BitsOfInvertedCrcFromThirdByte) {
  std::vector<uint8_t> end = common(kBlockEnd, 0x4000, 7);
  const uint16_t expected = static_cast<uint16_t>(~crc32_update(0xFFFFFFFF, end.data() + 2, 5));
  EXPECT_EQ(header_crc(end.data(), end.size()), expected);
  // The stored CRC field itself is not covered.
  end[0] = 0x55;
  end[1] = 0xAA;
  EXPECT_EQ(header_crc(end.data(), end.size()), expected);
}

TEST(MainBlock, FieldsAndEncryptionVersion) {
  jaxpack::MainBlockFields fields;
  fields.flags = kMainSolid | kMainFirstVolume;
  std::vector<uint8_t> bytes = jaxpack::write_main_block(fields);
  // Without an encryption version the main header has exactly kMainHeaderSize bytes and parses to
  // its end.
  ASSERT_EQ(bytes.size(), kMainHeaderSize);
  MainBlock main;
  HeaderParse parse = parse_main_block(bytes.data(), bytes.size(), main);
  EXPECT_EQ(main.head.flags, kMainSolid | kMainFirstVolume);
  EXPECT_EQ(main.encryption_version, 0);
  EXPECT_EQ(parse.parsed_end, kMainHeaderSize);
  EXPECT_FALSE(parse.ran_short);
  EXPECT_EQ(header_crc(bytes.data(), bytes.size()), main.head.crc);

  // Version 36 adds one byte, and the writer sets kMainEncryptionVersion by itself.
  fields.encryption_version = 36;
  bytes = jaxpack::write_main_block(fields);
  ASSERT_EQ(bytes.size(), kMainHeaderSize + 1);
  parse_main_block(bytes.data(), bytes.size(), main);
  EXPECT_TRUE(main.head.flags & kMainEncryptionVersion);
  EXPECT_EQ(main.encryption_version, 36);
}

// With kMainOldComment the 20 trailing bytes make the header 33 long, yet header_read_size gives
// only kShortHeaderSize to parse; the next block still starts past all 33 bytes, 1000 + 33 = 1033.
TEST(MainBlock, OldCommentFlagReadsThirteenBytesButSkipsWholeHeader) {
  jaxpack::MainBlockFields fields;
  fields.flags = kMainOldComment;
  fields.trailing.assign(20, 0xEE);  // the old comment inside the header
  const std::vector<uint8_t> bytes = jaxpack::write_main_block(fields);
  BlockHeader head;
  ASSERT_TRUE(parse_block_header(bytes.data(), bytes.size(), head));
  EXPECT_EQ(head.size, 33);
  EXPECT_EQ(header_read_size(head), kShortHeaderSize);
  MainBlock main;
  const HeaderParse parse = parse_main_block(bytes.data(), header_read_size(head), main);
  EXPECT_EQ(parse.parsed_end, kShortHeaderSize);
  EXPECT_EQ(next_block_position(1000, head.size, 0), 1033u);

  const std::vector<uint8_t> old_comment = common(kBlockOldComment, 0, 40);
  ASSERT_TRUE(parse_block_header(old_comment.data(), old_comment.size(), head));
  // An old-comment block is read the same way: only kShortHeaderSize bytes of its 40.
  EXPECT_EQ(header_read_size(head), kShortHeaderSize);
}

TEST(FileBlock, FieldsRoundTrip) {
  DataBlockFields fields = stored_file(u"docs\\read me.txt", 1234);
  // kFileSalt is not set here; the writer adds it because a salt is given, as the flag check below
  // shows.
  fields.flags |= kFileSolid | kFileEncrypted;
  fields.host_system = 2;
  fields.data_crc = 0xCAFEBABE;
  fields.mtime.dos_time = 0x5A8E6C21;
  fields.unpack_version = 36;
  fields.method = 0x33;
  fields.attributes = 0x21;
  fields.salt = std::array<uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<uint8_t> bytes = jaxpack::write_data_block(fields);

  FileBlock file;
  const HeaderParse parse = parse_file_block(bytes.data(), bytes.size(), file);
  EXPECT_FALSE(parse.ran_short);
  EXPECT_EQ(parse.parsed_end, bytes.size());
  EXPECT_EQ(file.head.type, kBlockFile);
  EXPECT_EQ(file.head.flags, kBlockHasData | kFileSolid | kFileEncrypted | kFileSalt);
  EXPECT_EQ(file.packed_size, 1234u);
  EXPECT_EQ(file.unpacked_size, 1234u);
  EXPECT_EQ(file.host_system, 2);
  EXPECT_EQ(file.data_crc, 0xCAFEBABEu);
  EXPECT_EQ(file.dos_mtime, 0x5A8E6C21u);
  EXPECT_EQ(file.mtime.dos_time, 0x5A8E6C21u);
  EXPECT_EQ(file.ctime.dos_time, 0u);
  EXPECT_EQ(file.unpack_version, 36);
  EXPECT_EQ(file.method, 0x33);
  EXPECT_EQ(file.attributes, 0x21u);
  EXPECT_STREQ(file.name, "docs\\read me.txt");
  EXPECT_FALSE(file.has_wide_name());
  EXPECT_EQ(file.salt[0], 1);
  EXPECT_EQ(file.salt[7], 8);
  EXPECT_FALSE(file.is_folder());
  // Without kFilePartialHeaderCrc the check covers all bytes.size() bytes of the header.
  EXPECT_EQ(header_crc(bytes.data(), data_block_crc_length(file, parse, bytes.size())), file.head.crc);
  EXPECT_EQ(next_block_position(50, file.head.size, file.packed_size), 50 + bytes.size() + 1234);

  // The same record for the next block keeps nothing of this one.
  const std::vector<uint8_t> next = jaxpack::write_data_block(stored_file(u"n", 0));
  parse_file_block(next.data(), next.size(), file);
  EXPECT_EQ(file.salt[0], 0);
  EXPECT_EQ(file.mtime.dos_time, 0u);
  EXPECT_STREQ(file.name, "n");
}

// expect_unpacked is the 64-bit size the parser reports, and expect_unpacked_low and
// expect_unpacked_high are its two 32-bit halves as the parser leaves them.
struct SizeCase {
  uint64_t packed;
  uint64_t unpacked;
  bool unknown;
  bool large_flag;
  uint64_t expect_unpacked;
  uint32_t expect_unpacked_low;
  uint32_t expect_unpacked_high;
};

TEST(FileBlock, SizesLargeAndUnknown) {
  // Ten fits in 32 bits and needs no kFileLargeSizes; the last case stores 0x2000000001 as low 1
  // and high 0x20, since (0x20 << 32) | 1 = 0x2000000001, and its packed size 0x123456789 also
  // takes the high part.
  const SizeCase cases[] = {
      {10, 10, false, false, 10, 10, 0},
      // 0xFFFFFFFF without high parts means "not known": never limits output.
      {10, 0, true, false, 0x7FFFFFFF00000000ull, 0, 0x7FFFFFFF},
      // A real 0xFFFFFFFF has to come with the high parts.
      {10, 0xFFFFFFFFull, false, true, 0xFFFFFFFFull, 0xFFFFFFFF, 0},
      {0x123456789ull, 0x2000000001ull, false, true, 0x2000000001ull, 1, 0x20},
  };
  for (const SizeCase& c : cases) {
    DataBlockFields fields = stored_file(u"big.bin", 0);
    fields.packed_size = c.packed;
    fields.unpacked_size = c.unpacked;
    fields.unknown_unpacked_size = c.unknown;
    const std::vector<uint8_t> bytes = jaxpack::write_data_block(fields);
    FileBlock file;
    parse_file_block(bytes.data(), bytes.size(), file);
    EXPECT_EQ(file.has(kFileLargeSizes), c.large_flag) << c.unpacked;
    EXPECT_EQ(file.packed_size, c.packed);
    EXPECT_EQ(file.unpacked_size, c.expect_unpacked);
    EXPECT_EQ(file.unpacked_size_low, c.expect_unpacked_low);
    EXPECT_EQ(file.unpacked_size_high, c.expect_unpacked_high);
    EXPECT_STREQ(file.name, "big.bin");
    // The next block position adds the full 64-bit packed size, not its low half.
    EXPECT_EQ(next_block_position(7, file.head.size, file.packed_size), 7 + bytes.size() + c.packed);
  }
}

// flags are added to the file's own; expect_attributes is what the parser leaves in attributes.
struct FolderCase {
  uint8_t unpack_version;
  uint8_t host;
  uint16_t flags;
  uint32_t attributes;
  bool folder;
  uint32_t expect_attributes;
};

TEST(FileBlock, FolderAndAttributeRules) {
  // At version 29 only the whole kFileFolderMask marks a folder, and the 0x10 attribute counts
  // only at version 15; with host 6 attributes become 0x10 for a folder and 0x20 otherwise, while
  // host 3 keeps its 0x81A4 as read.
  const FolderCase cases[] = {
      {29, 2, kFileFolderMask, 0x10, true, 0x10},
      {29, 2, 0, 0x10, false, 0x10},  // the attribute alone is not enough now
      {15, 0, 0, 0x10, true, 0x10},   // but was for old versions
      {15, 0, 0, 0x20, false, 0x20},
      {29, 2, 0x0020, 0x20, false, 0x20},  // partial folder bits
      {29, 3, 0, 0x81A4, false, 0x81A4},   // kept here; extraction replaces
      {29, 6, kFileFolderMask, 0x41ED, true, 0x10},
      {29, 6, 0, 0x81A4, false, 0x20},
      {15, 7, 0, 0x10, true, 0x10},
  };
  for (const FolderCase& c : cases) {
    DataBlockFields fields = stored_file(u"x", 0);
    fields.unpack_version = c.unpack_version;
    fields.host_system = c.host;
    fields.flags |= c.flags;
    fields.attributes = c.attributes;
    const std::vector<uint8_t> bytes = jaxpack::write_data_block(fields);
    FileBlock file;
    parse_file_block(bytes.data(), bytes.size(), file);
    EXPECT_EQ(file.is_folder(), c.folder) << int(c.unpack_version) << " " << int(c.host);
    EXPECT_EQ(file.attributes, c.expect_attributes) << int(c.unpack_version) << " " << int(c.host);
  }
}

struct SubDataCase {
  const char* sub;
  bool salt;
  bool large;
};

// For each mix of sub-data length, salt and large sizes, sub_data gives an offset and size into
// the header bytes that hold exactly the written sub-data, and the header still passes its CRC.
TEST(ServiceBlock, SubBlockDataLiesBetweenNameAndSalt) {
  const SubDataCase cases[] = {
      {"", false, false},      {"stream:name", false, false}, {"x", true, false},
      {"stream", false, true}, {"stream", true, true},
  };
  for (const SubDataCase& c : cases) {
    DataBlockFields fields;
    fields.type = kBlockService;
    fields.flags = kBlockHasData;
    fields.name.bytes = {'S', 'T', 'M'};
    fields.sub_data.assign(c.sub, c.sub + std::strlen(c.sub));
    fields.force_large_sizes = c.large;
    if (c.salt) fields.salt = std::array<uint8_t, 8>{9, 9, 9, 9, 9, 9, 9, 7};
    const std::vector<uint8_t> bytes = jaxpack::write_data_block(fields);
    ServiceBlock service;
    const HeaderParse parse = parse_service_block(bytes.data(), bytes.size(), service);
    EXPECT_FALSE(parse.ran_short) << c.sub;
    // Names compare case-sensitively.
    EXPECT_TRUE(service.is_named("STM"));
    EXPECT_FALSE(service.is_named("stm"));
    ASSERT_EQ(service.sub_data.size, std::strlen(c.sub)) << c.sub << c.salt << c.large;
    EXPECT_EQ(std::string(bytes.begin() + service.sub_data.offset,
                          bytes.begin() + service.sub_data.offset + service.sub_data.size),
              c.sub);
    if (c.salt) {
      EXPECT_EQ(service.salt[7], 7);
    }
    EXPECT_EQ(header_crc(bytes.data(), data_block_crc_length(service, parse, bytes.size())),
              service.head.crc);
  }
}

// Whatever the cut, from none of the header to all of it, offset plus size never passes the bytes
// given.
TEST(ServiceBlock, SubBlockDataNeverReachesPastTheBytesRead) {
  DataBlockFields fields;
  fields.type = kBlockService;
  fields.name.bytes = {'A', 'C', 'L'};
  fields.sub_data.assign(100, 0x5A);
  const std::vector<uint8_t> bytes = jaxpack::write_data_block(fields);
  for (size_t cut : {size_t{0}, size_t{20}, size_t{35}, size_t{60}, bytes.size()}) {
    ServiceBlock service;
    parse_service_block(bytes.data(), cut, service);
    EXPECT_LE(size_t{service.sub_data.offset} + service.sub_data.size, cut) << cut;
  }
}

// Optional fields follow the seven fixed bytes in order, the data CRC and then the volume number;
// the writer sets their flags itself, and with both the header is 7 + 4 + 2 = 13 bytes.
TEST(EndBlock, OptionalFieldsFollowEachOther) {
  jaxpack::EndBlockFields fields;
  fields.volume_number = 3;
  std::vector<uint8_t> bytes = jaxpack::write_end_block(fields);
  EndBlock end;
  parse_end_block(bytes.data(), bytes.size(), end);
  EXPECT_EQ(end.volume_number, 3);
  EXPECT_EQ(end.data_crc, 0u);

  fields.data_crc = 0x01020304;
  fields.flags = kEndNextVolume;
  bytes = jaxpack::write_end_block(fields);
  ASSERT_EQ(bytes.size(), 13u);
  const HeaderParse parse = parse_end_block(bytes.data(), bytes.size(), end);
  EXPECT_EQ(end.head.flags, kEndNextVolume | kEndDataCrc | kEndVolumeNumber);
  EXPECT_EQ(end.data_crc, 0x01020304u);
  EXPECT_EQ(end.volume_number, 3);
  EXPECT_EQ(parse.parsed_end, 13u);
}

TEST(OtherBlock, DataSizeOnlyWithDataFlag) {
  // A block of type 0x77 with the data flag: the four bytes after the fixed seven, 0x10 0 0 0, are
  // a data size of 16, so the next block lies at 100 + 11 + 16 = 127.
  std::vector<uint8_t> bytes = common(0x77, kBlockHasData, 11);
  bytes.insert(bytes.end(), {0x10, 0x00, 0x00, 0x00});
  BlockHeader head;
  ASSERT_TRUE(parse_block_header(bytes.data(), bytes.size(), head));
  EXPECT_EQ(parse_other_block_data_size(bytes.data(), bytes.size(), head), 16u);
  EXPECT_EQ(next_block_position(100, head.size, 16), 127u);
  bytes[4] = 0;  // no data flag: the same bytes are just header
  ASSERT_TRUE(parse_block_header(bytes.data(), bytes.size(), head));
  EXPECT_EQ(parse_other_block_data_size(bytes.data(), bytes.size(), head), 0u);
  // Cut before the size field: only what was read counts.
  bytes[4] = 0x80;
  ASSERT_TRUE(parse_block_header(bytes.data(), bytes.size(), head));
  // With 9 bytes only the size's two low bytes are read, still giving 0x10; with 7 none are,
  // giving 0.
  EXPECT_EQ(parse_other_block_data_size(bytes.data(), 9, head), 0x10u);
  EXPECT_EQ(parse_other_block_data_size(bytes.data(), 7, head), 0u);
}

// When a block would not move forward or its end would pass 2^64, next_block_position gives back
// start itself, and block_advances is false for that result.
TEST(BlockSize, NextPositionThatDoesNotAdvanceIsCaught) {
  struct Case {
    uint64_t start;
    uint16_t header;
    uint64_t data;
    bool advances;
  };
  // In the last case 100 + 40 + (2^64 − 1 − 140) = 2^64 − 1, the largest position, so it still
  // advances; the case before, 40 bytes larger, wraps.
  const Case cases[] = {
      {20, 7, 0, true},
      {20, 0, 0, false},
      {0xFFFFFFFFFFFFFFF0ull, 0x20, 0, false},        // header passes 2^64
      {100, 40, 0xFFFFFFFFFFFFFFFFull - 100, false},  // data wraps to just past the block
      {100, 40, 0xFFFFFFFFFFFFFFFFull - 140, true},   // exactly the last position
  };
  for (const Case& c : cases) {
    const uint64_t next = next_block_position(c.start, c.header, c.data);
    EXPECT_EQ(block_advances(c.start, next), c.advances) << c.start << " " << c.data;
    if (!c.advances) {
      EXPECT_EQ(next, c.start);
    }
  }
}

// With kFilePartialHeaderCrc, data_block_crc_length stops at parsed_end, here bytes.size() − 4,
// since the parser reads no field from the trailing four bytes.
TEST(HeaderCrc, PartialFlagCoversOnlyParsedFields) {
  DataBlockFields fields = stored_file(u"part.txt", 5);
  fields.flags |= kFilePartialHeaderCrc;
  fields.extended_time = true;
  fields.mtime = {0x5A8E6C21, true, 0x123400};
  fields.trailing = {0xDE, 0xAD, 0xBE, 0xEF};
  std::vector<uint8_t> bytes = jaxpack::write_data_block(fields);
  FileBlock file;
  HeaderParse parse = parse_file_block(bytes.data(), bytes.size(), file);
  EXPECT_EQ(parse.parsed_end, bytes.size() - 4);
  EXPECT_EQ(data_block_crc_length(file, parse, bytes.size()), bytes.size() - 4);
  EXPECT_EQ(header_crc(bytes.data(), parse.parsed_end), file.head.crc);
  EXPECT_NE(header_crc(bytes.data(), bytes.size()), file.head.crc);
  // Bytes beyond the parsed fields do not matter to the check.
  bytes.back() ^= 0xFF;
  parse = parse_file_block(bytes.data(), bytes.size(), file);
  EXPECT_EQ(header_crc(bytes.data(), data_block_crc_length(file, parse, bytes.size())), file.head.crc);
  // Without the flag the whole header counts.
  file.head.flags &= ~kFilePartialHeaderCrc;
  EXPECT_EQ(data_block_crc_length(file, parse, bytes.size()), bytes.size());
}

// At every cut length the parse must stay within the bytes given and flag ran_short unless the
// header is whole; the expectations place the data CRC at bytes 16 to 19 and the 12-byte name from
// byte 32, so a partial name reads as its first cut − 32 characters.
TEST(CutShortHeader, ParsesOnlyTheBytesRead) {
  DataBlockFields fields = stored_file(u"cut\\name.dat", 77);
  fields.flags |= kFilePartialHeaderCrc;
  fields.data_crc = 0x11223344;
  fields.salt = std::array<uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8};
  fields.extended_time = true;
  fields.mtime = {0x5A8E6C21, false, 0xABCDEF};
  fields.ctime = {0x5A8E6C00, true, 0};
  const std::vector<uint8_t> full = jaxpack::write_data_block(fields);
  FileBlock whole;
  parse_file_block(full.data(), full.size(), whole);

  for (size_t cut = 0; cut <= full.size(); cut++) {
    // A copy of exactly the bytes read, so that ASan sees any read past them.
    const std::vector<uint8_t> bytes(full.begin(), full.begin() + cut);
    FileBlock file;
    const HeaderParse parse = parse_file_block(bytes.data(), bytes.size(), file);
    EXPECT_LE(parse.parsed_end, cut);
    EXPECT_EQ(parse.ran_short, cut < full.size()) << cut;
    if (cut >= 20) {
      EXPECT_EQ(file.data_crc, 0x11223344u);
    }
    if (cut < 20 && cut > 16) {
      EXPECT_NE(file.data_crc, 0x11223344u);
    }
    if (cut >= 32 + 12) {
      EXPECT_STREQ(file.name, "cut\\name.dat");
    }
    if (cut > 32 && cut < 32 + 12) {
      EXPECT_EQ(std::string(file.name), std::string("cut\\name.dat").substr(0, cut - 32));
    }
    if (cut == full.size()) {
      EXPECT_EQ(file.mtime.fraction, 0xABCDEFu);
      EXPECT_TRUE(file.ctime.add_second);
    }
    // Only the whole header matches the stored CRC, since a cut parse covers fewer bytes than the
    // writer's CRC did.
    EXPECT_EQ(header_crc(bytes.data(), data_block_crc_length(file, parse, cut)) == whole.head.crc,
              cut == full.size())
        << cut;
  }
}

TEST(CutShortHeader, FieldsPastTheHeaderSizeAreNotRead) {
  // A header that claims 10 bytes, followed by bytes of the next block: the
  // fixed fields beyond byte 10 must read as zero, not as the next block.
  std::vector<uint8_t> bytes = common(kBlockFile, kBlockHasData, 10);
  bytes.resize(64, 0x41);
  FileBlock file;
  const HeaderParse parse = parse_file_block(bytes.data(), bytes.size(), file);
  EXPECT_TRUE(parse.ran_short);
  EXPECT_EQ(parse.parsed_end, 10u);
  // Only bytes 7 to 9 fall inside the claimed 10-byte header, so the packed size's low field takes
  // 0x41 three times and its top byte reads as zero.
  EXPECT_EQ(file.packed_size_low, 0x00414141u);
  EXPECT_EQ(file.unpacked_size_low, 0u);
  EXPECT_STREQ(file.name, "");
}

TEST(NameField, LongFieldIsSteppedOverWhole) {
  // A name field longer than the reader keeps: the salt after it is still
  // found where the layout puts it.
  DataBlockFields fields = stored_file(u"", 0);
  fields.name.bytes.assign(5000, 'n');
  fields.salt = std::array<uint8_t, 8>{8, 7, 6, 5, 4, 3, 2, 1};
  const std::vector<uint8_t> bytes = jaxpack::write_data_block(fields);
  FileBlock file;
  const HeaderParse parse = parse_file_block(bytes.data(), bytes.size(), file);
  EXPECT_FALSE(parse.ran_short);
  // The name is cut to kNameCapacity − 1 characters, leaving room for the terminating NUL.
  EXPECT_EQ(std::strlen(file.name), kNameCapacity - 1);
  EXPECT_EQ(file.salt[0], 8);
  EXPECT_EQ(file.salt[7], 1);
}

TEST(BlockWalk, WriterArchiveWalksToTheEnd) {
  std::vector<uint8_t> archive(kArchiveSignature, kArchiveSignature + kSignatureSize);
  auto put = [&](const std::vector<uint8_t>& b) { archive.insert(archive.end(), b.begin(), b.end()); };
  put(jaxpack::write_main_block({}));
  DataBlockFields file = stored_file(u"a.txt", 3);
  put(jaxpack::write_data_block(file));
  put({'a', 'b', 'c'});
  // A block of type 0x77 with the data flag: an 11-byte header whose size field says 2, followed
  // by its two data bytes.
  std::vector<uint8_t> unknown = common(0x77, kBlockHasData, 11);
  unknown.insert(unknown.end(), {2, 0, 0, 0, 'z', 'z'});
  put(unknown);
  put(jaxpack::write_end_block({}));

  std::vector<WalkedBlock> blocks;
  // walk_blocks reports four blocks, the signature not among them, and hands back the data of the
  // file and of the 0x77 block apart from their headers.
  ASSERT_TRUE(walk_blocks(archive, blocks));
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[0].head.type, kBlockMain);
  EXPECT_TRUE(blocks[0].crc_ok);
  EXPECT_EQ(blocks[1].data, (std::vector<uint8_t>{'a', 'b', 'c'}));
  EXPECT_TRUE(blocks[1].crc_ok);
  EXPECT_EQ(blocks[2].data, (std::vector<uint8_t>{'z', 'z'}));
  EXPECT_EQ(blocks[3].head.type, kBlockEnd);
  EXPECT_TRUE(blocks[3].crc_ok);
}

}  // namespace
