/*
 * Tests how the file block parser turns the stored name field into its narrow and wide names. Most
 * cases build a data block with jaxpack::write_data_block and parse it back, varying only the name
 * bytes and the Unicode flag. The tests check separator conversion, where the narrow part ends,
 * the choice between UTF-8 and the packed form, the cut at kNameCapacity - 1 characters, and when
 * name_too_long is set. A service block and narrow_name_from_wide are checked directly.
 */
#include "archive/file_name_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/block_parser.h"
#include "tools/jaxpack/block_writer.h"
#include "tools/jaxpack/name_field_encoder.h"
#include "tools/jaxpack/unicode_name_packer.h"

namespace {
using jaxpack::NameField;

// Every other block field keeps its default, so any difference between cases comes from the name
// alone; the parse result itself is ignored.
FileBlock parse_name(const std::vector<uint8_t>& field, bool unicode) {
  jaxpack::DataBlockFields fields;
  fields.name.bytes = field;
  fields.name.unicode = unicode;
  const std::vector<uint8_t> bytes = jaxpack::write_data_block(fields);
  FileBlock file;
  parse_file_block(bytes.data(), bytes.size(), file);
  return file;
}

// Copies one char per byte, so the UTF-8 escapes in a literal pass through unchanged.
std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

TEST(FileName, NarrowNameWithEitherSeparator) {
  // Both '/' and '\\' come out as '\\'.
  const FileBlock file = parse_name(bytes_of("dir/sub\\file.txt"), false);
  EXPECT_STREQ(file.name, "dir\\sub\\file.txt");
  EXPECT_FALSE(file.has_wide_name());
  EXPECT_EQ(file.wide_name[0], 0);
}

TEST(FileName, NarrowNameEndsAtZeroByteWithoutUnicodeFlag) {
  // Without the Unicode flag, the bytes after the zero byte ('c') are dropped.
  const FileBlock file = parse_name({'a', 'b', 0, 'c'}, false);
  EXPECT_STREQ(file.name, "ab");
}

TEST(FileName, Utf8WhenUnicodeFieldHasNoZeroByte) {
  // The literal is split because "\x9F" followed directly by "e" would be read as one longer hex
  // escape.
  const FileBlock file = parse_name(bytes_of("Stra\xC3\x9F"
                                             "e/\xE4\xB8\xAD.txt"),
                                    true);
  ASSERT_TRUE(file.has_wide_name());
  // The two-byte and three-byte UTF-8 sequences decode to U+00DF and U+4E2D, and '/' becomes '\\'
  // in the wide name as well.
  EXPECT_EQ(std::u16string(file.wide_name), u"Stra\u00DFe\\\u4E2D.txt");
  // The narrow name comes from the wide one through the code pages; its ASCII
  // part and separators survive any code page.
  EXPECT_EQ(std::string(file.name).substr(0, 4), "Stra");
  // Only the presence of a separator is checked, because the non-ASCII characters vary with the
  // code page.
  EXPECT_NE(std::string(file.name).find('\\'), std::string::npos);
  EXPECT_EQ(std::string(file.name).substr(std::string(file.name).size() - 4), ".txt");
}

TEST(FileName, PackedFormAfterZeroByte) {
  // The packed form puts a narrow part, a zero byte, then the packed bytes.
  const NameField field = jaxpack::encode_name_field(u"\u0391/\u03B2.txt", jaxpack::WideNameForm::packed);
  ASSERT_TRUE(field.unicode);
  const FileBlock file = parse_name(field.bytes, true);
  EXPECT_TRUE(file.has_wide_name());
  EXPECT_EQ(std::u16string(file.wide_name), u"\u0391\\\u03B2.txt");
  EXPECT_STREQ(file.name, "_\\_.txt");
}

TEST(FileName, EmptyPackedResultClearsUnicodeFlag) {
  // The packed part is a single zero byte and yields no wide characters, so the block falls back
  // to its narrow part, "old".
  const FileBlock file = parse_name({'o', 'l', 'd', 0, 0x00}, true);
  EXPECT_FALSE(file.has_wide_name());
  EXPECT_STREQ(file.name, "old");
}

TEST(FileName, LongNamesKeep1023Characters) {
  struct Case {
    std::vector<uint8_t> field;
    bool unicode;
  };
  std::vector<uint8_t> utf8;
  // Each U+03A9 takes two UTF-8 bytes: 1500 characters in 3000 bytes.
  for (int i = 0; i < 1500; i++) utf8.insert(utf8.end(), {0xCE, 0xA9});  // 3000 bytes
  const Case cases[] = {
      {std::vector<uint8_t>(4500, 'a'), false},
      {utf8, true},
      {jaxpack::encode_name_field(std::u16string(1300, u'\u03A9'), jaxpack::WideNameForm::packed).bytes,
       true},
  };
  for (const Case& c : cases) {
    const FileBlock file = parse_name(c.field, c.unicode);
    // The narrow name is cut to the capacity minus its terminating zero in each form, even when it
    // is derived from the wide name.
    EXPECT_EQ(std::string(file.name).size(), kNameCapacity - 1) << c.field.size();
    if (c.unicode) {
      EXPECT_EQ(std::u16string(file.wide_name).size(), kNameCapacity - 1) << c.field.size();
    }
    // Cut, the name would be another one: the block says so.
    EXPECT_TRUE(file.name_too_long) << c.field.size();
  }
}

// What decides is the name the block goes by: the wide one when there is one.
TEST(FileName, NameTooLongOnlyWhenTheNameInUseIsCut) {
  // The longest name that fits; adding one more "a" makes it one character over.
  const std::string fits(kNameCapacity - 1, 'a');
  // A narrow part far too long, followed by a short packed wide part: the wide name is in use, so
  // this case expects no flag.
  std::vector<uint8_t> long_narrow_fitting_wide = bytes_of(std::string(1500, 'b'));
  long_narrow_fitting_wide.push_back(0);
  long_narrow_fitting_wide.insert(long_narrow_fitting_wide.end(), {0x00, 0x00, 'w', 'i', 'd', 'e'});
  std::vector<uint8_t> fitting_narrow_long_wide = bytes_of("n");
  fitting_narrow_long_wide.push_back(0);
  // A 1024-character wide name behind a one-character narrow name; here the wide name is the one
  // cut.
  const std::vector<uint8_t> packed = jaxpack::pack_unicode_name(std::u16string(1024, u'\u03A9'), "n");
  fitting_narrow_long_wide.insert(fitting_narrow_long_wide.end(), packed.begin(), packed.end());
  const struct {
    std::vector<uint8_t> field;
    bool unicode;
    bool too_long;
  } cases[] = {
      {bytes_of(fits), false, false},
      {bytes_of(fits + "a"), false, true},
      {bytes_of(fits), true, false},  // UTF-8
      {bytes_of(fits + "a"), true, true},
      {long_narrow_fitting_wide, true, false},
      {fitting_narrow_long_wide, true, true},
      {std::vector<uint8_t>(kMaxNameFieldRead + 1, 'x'), false, true},
      // UTF-8 that breaks off would leave a shorter name ("good"): refused.
      {bytes_of("good\xff"
                "evil"),
       true, true},
      {bytes_of("cut\xe2\x82"), true, true},
      {bytes_of("euro\xe2\x82\xac"), true, false},
  };
  for (const auto& c : cases) {
    const FileBlock file = parse_name(c.field, c.unicode);
    // The field size and mode identify which case failed.
    EXPECT_EQ(file.name_too_long, c.too_long) << c.field.size() << (c.unicode ? " unicode" : "");
  }
}

TEST(FileName, ServiceNamesStayAsStored) {
  jaxpack::DataBlockFields fields;
  fields.type = kBlockService;
  fields.name.bytes = bytes_of("C/T");
  fields.name.unicode = true;
  const std::vector<uint8_t> bytes = jaxpack::write_data_block(fields);
  ServiceBlock service;
  parse_service_block(bytes.data(), bytes.size(), service);
  // Service names keep '/' and get no wide name, even with the Unicode flag set.
  EXPECT_STREQ(service.name, "C/T");
  EXPECT_EQ(service.wide_name[0], 0);
}

TEST(FileName, NarrowFromWideFitsTheBuffer) {
  char out[8];
  narrow_name_from_wide(u"abcdefghijkl", out, sizeof out);
  // An 8-byte buffer holds 7 characters plus the terminating zero.
  EXPECT_STREQ(out, "abcdefg");
  narrow_name_from_wide(u"", out, sizeof out);
  // An empty wide name still writes the terminating zero.
  EXPECT_STREQ(out, "");
}

}  // namespace
