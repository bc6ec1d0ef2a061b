#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/text.h"

// What both platforms agree on; the Linux-only details are in
// code_page_native_test.cpp.
namespace {

TEST(CodePage, OemNameReachesWideFormThroughAnsi) {
  // "café" in code page 437: the OEM form, converted to the ANSI code page
  // and from there to UTF-16, is the same name on every platform.
  char name[32] = "caf\x82";
  platform::oem_to_ansi(name, name, sizeof(name));
  char16_t wide[32];
  ASSERT_TRUE(platform::ansi_to_wide(name, wide, 32));
  EXPECT_EQ(std::u16string(wide), u"caf\u00e9");
  platform::ansi_to_oem(name, name, sizeof(name));
  EXPECT_STREQ(name, "caf\x82");
}

TEST(CodePage, OemConversionIsCutToTheBuffer) {
  char out[4];
  std::memset(out, 'x', sizeof(out));
  platform::oem_to_ansi("abcdef", out, 4);
  EXPECT_STREQ(out, "abc");
  platform::ansi_to_oem("abcdef", out, 4);
  EXPECT_STREQ(out, "abc");
  platform::oem_to_ansi("abc", out, 0);  // no room: nothing written
  EXPECT_STREQ(out, "abc");
}

TEST(CodePage, CaseBlindComparison) {
  const struct {
    const char* a;
    int na;
    const char* b;
    int nb;
    int expected;
  } cases[] = {
      {"Setup.EXE", -1, "setup.exe", -1, 0},
      {"a", -1, "B", -1, -1},
      {"b", -1, "A", -1, 1},
      {"ab", -1, "abc", -1, -1},
      {"abc", 2, "ABx", 2, 0},
      {"docs\\a", 4, "DOCS", 4, 0},
      {"ab", 5, "AB", -1, 0},  // a count stops at the terminator
      {"", -1, "", -1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::compare_nocase(c.a, c.na, c.b, c.nb), c.expected)
        << c.a << "/" << c.na << " vs " << c.b << "/" << c.nb;
  }
}

TEST(CodePage, UpperCaseOfAsciiLetters) {
  EXPECT_EQ(platform::char_upper('a'), 'A');
  EXPECT_EQ(platform::char_upper('z'), 'Z');
  EXPECT_EQ(platform::char_upper('A'), 'A');
  EXPECT_EQ(platform::char_upper('?'), '?');
  EXPECT_EQ(platform::char_upper(0), 0);
}

}  // namespace
