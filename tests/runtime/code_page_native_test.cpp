/*
 * Checks the Linux text layer, where the ANSI code page is UTF-8 and the OEM one is 437.
 * Conversions between UTF-16 and UTF-8 put U+FFFD in place of invalid input and fail instead of
 * truncating when the buffer is short. OEM bytes in the upper half round-trip through UTF-8, and
 * in-place growth cuts only at whole characters. Case-blind comparison folds letters beyond ASCII.
 * The start-up double-byte table is rebuilt and stays empty, then the global table is restored.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/text.h"
#include "runtime/dbcs_table.h"

// Linux: the ANSI code page is UTF-8 and the OEM code page is 437.
namespace {

TEST(LinuxCodePage, Utf8HasNoLeadBytes) {
  EXPECT_FALSE(platform::ansi_is_multibyte());
  // All 256 byte values are tested, so none can start a double-byte character.
  for (int c = 0; c < 256; c++) EXPECT_FALSE(platform::is_lead_byte(static_cast<uint8_t>(c)));
}

TEST(LinuxCodePage, WideToAnsiIsUtf8) {
  const struct {
    std::u16string wide;
    std::string ansi;
  } cases[] = {
      {u"a\u00e9\u20ac", "a\xC3\xA9\xE2\x82\xAC"},
      {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      {u"a\xD800"
       "b",
       "a\xEF\xBF\xBD"
       "b"},  // an unpaired surrogate: U+FFFD
      {u"\xDC00", "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    char out[32];
    // 32 bytes is room enough for every case in the table.
    ASSERT_TRUE(platform::wide_to_ansi(c.wide.c_str(), out, sizeof(out)));
    EXPECT_EQ(std::string(out), c.ansi);
    // Exactly enough room, and one byte short.
    const int need = static_cast<int>(c.ansi.size()) + 1;
    EXPECT_TRUE(platform::wide_to_ansi(c.wide.c_str(), out, need));
    // need counts the terminator, so one byte less must make the call fail rather than return a
    // cut string.
    EXPECT_FALSE(platform::wide_to_ansi(c.wide.c_str(), out, need - 1));
  }
}

TEST(LinuxCodePage, AnsiToWideReplacesInvalidBytes) {
  const struct {
    std::string ansi;
    std::u16string wide;
  } cases[] = {
      {"a\xC3\xA9", u"a\u00e9"},
      {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"a\xFF"
       "b",
       u"a\uFFFD"
       "b"},
      {"\xC0\x80", u"\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xE2\x82", u"\uFFFD\uFFFD"},            // cut short
  };
  for (const auto& c : cases) {
    char16_t out[16];
    // 16 UTF-16 units hold every case, including those that expand one invalid byte into one
    // U+FFFD each.
    ASSERT_TRUE(platform::ansi_to_wide(c.ansi.c_str(), out, 16));
    EXPECT_EQ(std::u16string(out), c.wide);
    const int need = static_cast<int>(c.wide.size()) + 1;
    // As with the other direction, one unit short of the result plus its terminator makes the call
    // fail.
    EXPECT_FALSE(platform::ansi_to_wide(c.ansi.c_str(), out, need - 1));
  }
}

TEST(LinuxCodePage, EveryOemByteRoundTripsThroughUtf8) {
  char oem[129];
  // Bytes 128 to 255 of code page 437, the half that differs from ASCII, followed by a terminator
  // at index 128.
  for (int i = 0; i < 128; i++) oem[i] = static_cast<char>(128 + i);
  oem[128] = 0;
  char ansi[512];
  // Each of the 128 characters takes at most 3 UTF-8 bytes, so 512 bytes hold the result and its
  // terminator.
  platform::oem_to_ansi(oem, ansi, sizeof(ansi));
  char16_t wide[256];
  ASSERT_TRUE(platform::ansi_to_wide(ansi, wide, 256));
  ASSERT_EQ(std::u16string(wide).size(), 128u);  // one character each, all valid UTF-8
  EXPECT_EQ(wide[0], u'\u00c7');
  EXPECT_EQ(wide[0xB0 - 128], u'\u2591');
  EXPECT_EQ(wide[0xFF - 128], u'\u00a0');
  char back[129];
  platform::ansi_to_oem(ansi, back, sizeof(back));
  // Getting the original bytes back shows that no two OEM bytes map to the same character.
  EXPECT_EQ(std::string(back), std::string(oem));
}

TEST(LinuxCodePage, OemToAnsiGrowsInPlaceAndCutsWholeCharacters) {
  char buffer[16] = "\xB0x\x82";  // three bytes become 3 + 1 + 2
  // The output is longer than the input yet uses the same buffer, so the conversion must not
  // overwrite input it has yet to read.
  platform::oem_to_ansi(buffer, buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "\xE2\x96\x91x\xC3\xA9");

  const struct {
    int size;
    const char* expected;
  } cuts[] = {{7, "\xE2\x96\x91x\xC3\xA9"}, {6, "\xE2\x96\x91x"}, {4, "\xE2\x96\x91"}, {3, ""}, {1, ""}};
  for (const auto& c : cuts) {
    char in_place[16] = "\xB0x\x82";
    platform::oem_to_ansi(in_place, in_place, c.size);
    EXPECT_STREQ(in_place, c.expected) << c.size;
  }
}

TEST(LinuxCodePage, AnsiToOemMarksWhatCodePage437CannotHold) {
  char buffer[32] = "\xE2\x82\xAC \xC3\xA9 \xFF \xF0\x9F\x98\x80";
  platform::ansi_to_oem(buffer, buffer, sizeof(buffer));
  // Each character that code page 437 cannot represent, including an invalid byte, becomes a
  // single '?'.
  EXPECT_STREQ(buffer, "? \x82 ? ?");
}

TEST(LinuxCodePage, CaseFoldingBeyondAscii) {
  const struct {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", 0},  // ÉTÉ / été
      {"\xC5\x81\xC3\x93"
       "D\xC5\xB9",
       "\xC5\x82\xC3\xB3"
       "d\xC5\xBA",
       0},                           // ŁÓDŹ
      {"\xCE\xA3", "\xCF\x83", 0},   // Σ σ
      {"\xD0\x96", "\xD0\xB6", 0},   // Ж ж
      {"\xC3\x97", "\xC3\xB7", -1},  // × is not a letter
      {"a\xFF", "a\xC3\xBF", 1},     // an invalid byte sorts last
  };
  // A count of -1 compares each string up to its terminator.
  for (const auto& c : cases) EXPECT_EQ(platform::compare_nocase(c.a, -1, c.b, -1), c.expected);
}

TEST(LinuxCodePage, StartUpTableStaysEmpty) {
  // The table is global; it is saved here and restored on the last line so later tests see it
  // unchanged.
  DbcsTable saved = dbcs_table();
  build_dbcs_table();
  EXPECT_FALSE(dbcs_table().multibyte);
  for (bool lead : dbcs_table().lead) EXPECT_FALSE(lead);
  dbcs_table() = saved;
}

}  // namespace
