#include "runtime/text_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr char16_t kUntouched = 0x7777;

// Decodes into a buffer of n units (plus sentinels behind it) and returns
// the units up to the terminator; checks the terminator lies within n.
std::u16string decode(const char* utf8, int n) {
  std::vector<char16_t> out(static_cast<size_t>(n) + 4, kUntouched);
  utf8_to_wide(utf8, out.data(), n);
  for (size_t i = static_cast<size_t>(n); i < out.size(); i++) {
    EXPECT_EQ(out[i], kUntouched) << "written past n = " << n;
  }
  for (int i = 0; i < n; i++) {
    if (out[i] == 0) return std::u16string(out.data(), i);
  }
  ADD_FAILURE() << "no terminator within n = " << n;
  return u"";
}

TEST(Utf8ToWide, DecodesAndStopsQuietly) {
  const struct {
    const char* utf8;
    int n;
    std::u16string expected;
  } cases[] = {
      {"plain", 16, u"plain"},
      {"\xC3\xA9", 16, u"\u00e9"},
      {"\xE2\x82\xAC", 16, u"\u20ac"},
      {"\xF0\x9F\x98\x80", 16, u"\xD83D\xDE00"},
      {"\xF0\x9F\x98\x80", 2, u""},  // no room for the pair
      {"\xF0\x9F\x98\x80", 3, u"\xD83D\xDE00"},
      {"x\xF0\x9F\x98\x80", 3, u"x"},
      {"abc", 1, u""},
      {"abc", 3, u"ab"},
      {"a\x80"
       "b",
       16, u"a"},  // lone continuation byte
      {"a\xC3"
       "b",
       16, u"a"},               // missing continuation byte
      {"a\xE2\x82", 16, u"a"},  // cut short by the terminator
      {"a\xF0\x9F\x98", 16, u"a"},
      {"a\xF8\x88\x80\x80\x80", 16, u"a"},  // five-byte forms are not read
      {"a\xFF", 16, u"a"},
      {"a\xF4\x90\x80\x80", 16, u"a"},  // beyond U+10FFFF
      {"\xC1\x81", 16, u"A"},           // overlong forms are taken as they come
      {"\xED\xA0\x80", 16, u"\xD800"},  // and so are encoded surrogates
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode(c.utf8, c.n), c.expected) << c.utf8 << " n=" << c.n;
  }
}

TEST(Utf8ToWide, NoRoomWritesNothing) {
  char16_t out[2] = {kUntouched, kUntouched};
  utf8_to_wide("abc", out, 0);
  EXPECT_EQ(out[0], kUntouched);
  const uint8_t bytes[] = {0x41, 0};
  utf8_to_wide(bytes, out, 2);
  EXPECT_EQ(out[0], u'A');
  EXPECT_EQ(out[1], 0);
}

TEST(Utf8ToWide, TellsWhetherTheWholeTextWasDecoded) {
  const struct {
    const char* utf8;
    int n;
    bool whole;
  } cases[] = {
      {"", 1, true},
      {"abc", 4, true},
      {"abc", 3, false},               // no room for the last character
      {"\xF0\x9F\x98\x80", 2, false},  // no room for the second half of the pair
      {"ab\xFF"
       "cd",
       16, false},                // malformed in the middle
      {"ab\xE2\x82", 16, false},  // cut short at the end
      {"\xE2\x82\xAC", 16, true},
  };
  for (const auto& c : cases) {
    char16_t out[16];
    EXPECT_EQ(utf8_to_wide(c.utf8, out, c.n), c.whole) << c.utf8 << " n=" << c.n;
  }
}

TEST(LittleEndianWide, ToBytes) {
  uint8_t out[8];
  std::fill(std::begin(out), std::end(out), 0xEE);
  wide_to_le_bytes(u"AB", out, 8);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 8), (std::vector<uint8_t>{0x41, 0, 0x42, 0, 0, 0, 0xEE, 0xEE}));

  std::fill(std::begin(out), std::end(out), 0xEE);
  wide_to_le_bytes(u"\u20acB", out, 1);  // at most n units
  EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0xAC, 0x20, 0xEE, 0xEE}));
}

TEST(LittleEndianWide, FromBytes) {
  const uint8_t bytes[] = {0x41, 0x00, 0xAC, 0x20, 0x00, 0x00, 0x42, 0x00};
  char16_t out[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
  le_bytes_to_wide(bytes, out, 4);
  EXPECT_EQ(out[0], u'A');
  EXPECT_EQ(out[1], u'\u20ac');
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], kUntouched);  // stops after the zero unit

  char16_t two[3] = {kUntouched, kUntouched, kUntouched};
  le_bytes_to_wide(bytes, two, 2);
  EXPECT_EQ(two[1], u'\u20ac');
  EXPECT_EQ(two[2], kUntouched);
}

TEST(AnsiWide, AsciiRoundTripAndSmallBuffers) {
  char16_t wide[16];
  ASSERT_TRUE(ansi_to_wide("setup.exe", wide, 16));
  EXPECT_EQ(std::u16string(wide), u"setup.exe");
  char narrow[16];
  ASSERT_TRUE(wide_to_ansi(wide, narrow, 16));
  EXPECT_STREQ(narrow, "setup.exe");

  EXPECT_FALSE(wide_to_ansi(u"setup.exe", narrow, 9));  // no room for the terminator
  EXPECT_FALSE(wide_to_ansi(u"a", narrow, 0));
  EXPECT_FALSE(ansi_to_wide("setup.exe", wide, 9));
  EXPECT_FALSE(ansi_to_wide("a", wide, 0));
  EXPECT_TRUE(ansi_to_wide("", wide, 1));
  EXPECT_EQ(wide[0], 0);
}

}  // namespace
