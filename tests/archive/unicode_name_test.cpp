#include "archive/unicode_name_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "archive/block_format.h"
#include "tools/jaxpack/name_field_encoder.h"
#include "tools/jaxpack/unicode_name_packer.h"

namespace {

std::u16string decode(const std::string& narrow, const std::vector<uint8_t>& packed,
                      size_t capacity = kNameCapacity) {
  std::vector<char16_t> out(capacity, u'#');
  // Exact-size copies so that ASan catches a read past either input.
  const std::vector<uint8_t> narrow_bytes(narrow.begin(), narrow.end());
  const std::vector<uint8_t> packed_bytes(packed);
  decode_packed_unicode(narrow_bytes.data(), narrow_bytes.size(), packed_bytes.data(), packed_bytes.size(),
                        capacity, out.data());
  return std::u16string(out.data());
}

TEST(PackedUnicode, HighByteAloneGivesEmptyName) {
  EXPECT_EQ(decode("name", {0x04}), u"");
  EXPECT_EQ(decode("name", {}), u"");
}

TEST(PackedUnicode, AsciiRunCopiesNarrowBytes) {
  // High byte 0, one flag byte with code 3 first, L = 7: nine characters.
  EXPECT_EQ(decode("readme.md", {0x00, 0xC0, 0x07}), u"readme.md");
  EXPECT_EQ(jaxpack::pack_unicode_name(u"readme.md", "readme.md"), (std::vector<uint8_t>{0x00, 0xC0, 0x07}));
}

TEST(PackedUnicode, EachOperationCode) {
  // Flag 0b00'01'10'11: code 0 'A'; code 1 with high 0x04: U+0416; code 2:
  // U+4E2D; code 3 with bit 7 and correction 0x10 over narrow "ab": U+0471,
  // U+0472.
  EXPECT_EQ(decode("???ab", {0x04, 0x1B, 'A', 0x16, 0x2D, 0x4E, 0x80, 0x10}), u"A\u0416\u4E2D\u0471\u0472");
}

TEST(PackedUnicode, CapacityCutsNamesAndRuns) {
  const std::string narrow(1100, 'x');
  // Runs of 129 characters until past the capacity.
  std::vector<uint8_t> packed = {0x00};
  for (int flag = 0; flag < 3; flag++) {
    packed.push_back(0xFF);
    for (int op = 0; op < 4; op++) packed.push_back(0x7F);
  }
  const std::u16string wide = decode(narrow, packed);
  EXPECT_EQ(wide.size(), kNameCapacity - 1);
  // A run that would pass a small capacity stops there.
  EXPECT_EQ(decode("abcdefgh", {0x00, 0xC0, 0x06}, 5), u"abcd");
  // Exactly capacity characters: the last one gives way to the terminator.
  EXPECT_EQ(decode("abcde", {0x00, 0xC0, 0x03}, 5), u"abcd");
  EXPECT_EQ(decode("abcd", {0x00, 0xC0, 0x02}, 5), u"abcd");
}

TEST(PackedUnicode, HostileInputStaysInBounds) {
  struct Case {
    std::string narrow;
    std::vector<uint8_t> packed;
    std::u16string expected;
  };
  const Case cases[] = {
      {"", {0x00, 0x00}, u""},                               // flag byte without operand
      {"", {0x00, 0x40}, u""},                               // code 1 without operand
      {"", {0x00, 0x80, 0x41}, u""},                         // code 2 with one byte of two
      {"", {0x00, 0xC0}, u""},                               // code 3 without length
      {"ab", {0x00, 0xC0, 0x80}, u""},                       // code 3 without correction
      {"", {0x00, 0x00, 'A', 'B', 'C', 'D', 'E'}, u"ABCD"},  // operands beyond the flags
      // Runs past the narrow name read zeros, which end the name.
      {"ab", {0x00, 0xC0, 0x7F}, u"ab"},
      {"ab", {0x00, 0xC0, 0xFF, 0x01}, u"bc" + std::u16string(127, 1)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode(c.narrow, c.packed), c.expected);
  }
  std::mt19937 random(1234);
  for (int round = 0; round < 2000; round++) {
    std::string narrow(random() % 8, 'n');
    std::vector<uint8_t> packed(random() % 40);
    for (uint8_t& b : packed) b = static_cast<uint8_t>(random());
    const size_t capacity = 1 + random() % 64;
    decode(narrow, packed, capacity);  // ASan watches the reads and writes
  }
}

TEST(PackedUnicode, PackThenDecodeRoundTrips) {
  std::u16string long_mixed;
  for (int i = 0; i < 300; i++) long_mixed += (i % 7 == 0) ? u'\u03A9' : char16_t(u'a' + i % 26);
  const std::u16string names[] = {
      u"plain.txt",
      u"caf\u00E9 cr\u00E8me.txt",                                      // Latin-1
      u"\u0391\u03B8\u03AE\u03BD\u03B1\\\u03BF\u03B4\u03CC\u03C2.doc",  // Greek
      u"\u4E2D\u6587\u6587\u4EF6\u540D.txt",                            // CJK
      u"mix\u00E9\u0416\u4E2D\U0001F600end",                            // several high bytes, a pair
      long_mixed,
      std::u16string(600, u'\u4E2D'),
  };
  for (const std::u16string& name : names) {
    const std::string narrow = jaxpack::narrow_fallback_name(name);
    const std::vector<uint8_t> packed = jaxpack::pack_unicode_name(name, narrow);
    EXPECT_EQ(decode(narrow, packed), name) << jaxpack::to_utf8(name);
    // Mostly one byte per character, plus a flag byte per four.
    EXPECT_LE(packed.size(), 1 + name.size() * 2 + (name.size() + 3) / 4);
  }
}

TEST(PackedUnicode, CodePageOffsetsBecomeRuns) {
  // A narrow name whose bytes are the wide letters shifted by one constant,
  // as a single-byte code page lays out a script: two bytes for the whole run.
  const std::u16string wide = u"\u0430\u0431\u0432\u0433\u0434\u0435";
  const std::string narrow = "\xE0\xE1\xE2\xE3\xE4\xE5";
  const std::vector<uint8_t> packed = jaxpack::pack_unicode_name(wide, narrow);
  EXPECT_EQ(packed, (std::vector<uint8_t>{0x04, 0xC0, 0x84, 0x50}));
  EXPECT_EQ(decode(narrow, packed), wide);
}

TEST(PackedUnicode, DecoderStateCarriesUntilReset) {
  // The flag byte outlives one call, as it does in the reader; reset() starts
  // the next name afresh.
  UnicodeNameDecoder decoder;
  char16_t out[16];
  const uint8_t narrow[] = {'a', 'b'};
  const uint8_t first[] = {0x00, 0x00, 'X'};
  decoder.decode(narrow, 2, first, sizeof first, 16, out);
  EXPECT_EQ(std::u16string(out), u"X");
  const uint8_t second[] = {0x00, 'Y'};  // no flag byte: three codes 0 remain
  decoder.decode(narrow, 2, second, sizeof second, 16, out);
  EXPECT_EQ(std::u16string(out), u"Y");
  decoder.reset();
  decoder.decode(narrow, 2, second, sizeof second, 16, out);
  EXPECT_EQ(std::u16string(out), u"");  // 'Y' is now a flag byte: code 1 lacks its operand
}

}  // namespace
