/*
 * Checks the char16_t string helpers by comparing them with std::u16string results, covering
 * copying and length, copying at most n units, searches from either end or for any of a set, and
 * decimal parsing.
 */
#include "runtime/wide_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WideText, CopyLengthAppend) {
  char16_t buffer[32];
  wide_copy(buffer, u"dir");
  wide_append(buffer, u"\\\u00e9");
  EXPECT_EQ(std::u16string(buffer), u"dir\\\u00e9");
  EXPECT_EQ(wide_length(buffer), 5);
  EXPECT_EQ(wide_length(u""), 0);
}

TEST(WideText, CopyOfAtMostN) {
  // When n passes the source, the terminator is copied and the rest of dst is left as it was; when
  // n equals the length or is zero, no terminator is written.
  const struct {
    const char16_t* src;
    int n;
    std::u16string expected;
  } cases[] = {
      {u"abc", 10, std::u16string(u"abc\0xxxx", 8)},
      {u"abc", 3, u"abcxxxxx"},
      {u"abc", 0, u"xxxxxxxx"},
  };
  for (const auto& c : cases) {
    char16_t dst[8];
    // Filling with x shows exactly which units the copy wrote.
    for (char16_t& u : dst) u = u'x';
    wide_copy_n(dst, c.src, c.n);
    EXPECT_EQ(std::u16string(dst, 8), c.expected) << c.n;
  }
}

TEST(WideText, Searches) {
  const char16_t text[] = u"a\\b/c\\d";
  EXPECT_EQ(wide_find(text, u'\\'), text + 1);
  EXPECT_EQ(wide_find_last(text, u'\\'), text + 5);
  EXPECT_EQ(wide_find(text, u'z'), nullptr);
  EXPECT_EQ(wide_find_last(text, u'z'), nullptr);
  // Searching for zero finds the terminator, seven units in.
  EXPECT_EQ(wide_find(text, 0), text + 7);
  EXPECT_EQ(wide_find_any(text, u"/\\"), text + 1);
  EXPECT_EQ(wide_find_any(text, u"xyz"), nullptr);
}

TEST(WideText, DecimalParsing) {
  EXPECT_EQ(wide_parse_decimal(u"0042;x"), 42);
  EXPECT_EQ(wide_parse_decimal(u"x42"), 0);
  EXPECT_EQ(wide_parse_decimal(u"\uff11"), 0);  // a full-width digit is not a digit
  // 4294967298 is 2^32 + 2, and the expected result is 2, the value taken modulo 2^32.
  EXPECT_EQ(wide_parse_decimal(u"4294967298"), 2);
}

}  // namespace
