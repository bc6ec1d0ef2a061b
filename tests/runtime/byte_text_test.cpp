/*
 * Checks the byte-string helpers one behaviour at a time, mostly from tables of input and expected
 * result. The equality comparisons report only "same" or "different", never an order. The bounded
 * copy stops after the terminator without padding. Decimal parsing reads leading ASCII digits only
 * and does not check for overflow. The searches, copy, append and formatting are checked on a
 * path-like buffer.
 */
#include "runtime/byte_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Any difference gives -1, whichever side is greater, so these functions can only test for
// equality.
TEST(ByteText, EqualityComparisonsAreZeroOrMinusOne) {
  const struct {
    const char* a;
    const char* b;
    int n;
    int full;    // str_compare
    int prefix;  // str_compare_n over n
  } cases[] = {
      {"abc", "abd", 3, -1, -1}, {"abd", "abc", 3, -1, -1},  // never 1
      {"abc", "abc", 3, 0, 0},   {"", "", 5, 0, 0},         {"ab", "abc", 2, -1, 0},
      {"abc", "ab", 5, -1, -1},  {"x", "y", 0, -1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(str_compare(c.a, c.b), c.full) << c.a << " " << c.b;
    // With n = 0 nothing is compared, so "x" and "y" match; "ab" and "abc" match over their first
    // 2 bytes.
    EXPECT_EQ(str_compare_n(c.a, c.b, c.n), c.prefix) << c.a << " " << c.b << " " << c.n;
  }
  EXPECT_EQ(mem_compare("ab\0c", "ab\0c", 4), 0);
  EXPECT_EQ(mem_compare("ab\0d", "ab\0c", 4), -1);
  // A high byte against a low one still gives -1, so bytes above 0x7f get no ordering either.
  EXPECT_EQ(mem_compare("\xff", "\x01", 1), -1);
}

TEST(ByteText, CopyOfAtMostNStopsAfterTheTerminator) {
  const struct {
    const char* src;
    int n;
    const char* expected;  // the 8 bytes of dst afterwards, starting as xxxxxxxx
  } cases[] = {
      {"abc", 10, "abc\0xxxx"},                          // no padding after the terminator
      {"abc", 4, "abc\0xxxx"},  {"abc", 3, "abcxxxxx"},  // n reached first: no terminator
      {"abc", 0, "xxxxxxxx"},   {"", 5, "\0xxxxxxx"},
  };
  for (const auto& c : cases) {
    char dst[8];
    std::memset(dst, 'x', sizeof(dst));
    // The case with n = 3 shows that when n runs out before the terminator, dst is left without
    // one.
    str_copy_n(dst, c.src, c.n);
    EXPECT_EQ(std::string(dst, 8), std::string(c.expected, 8)) << c.src << " " << c.n;
  }
}

TEST(ByteText, DecimalParsing) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"123abc", 123},   {"abc", 0}, {"", 0}, {"-5", 0}, {" 7", 0}, {"007", 7}, {"2147483647", 2147483647},
      {"4294967297", 1},  // no overflow check: the value wraps
  };
  // Anything but a digit ends parsing, so a sign or a leading space gives 0; 4294967297 is 2^32 +
  // 1, which wraps to 1 in 32 bits.
  for (const auto& c : cases) EXPECT_EQ(parse_decimal(c.text), c.value) << c.text;
}

TEST(ByteText, DigitTestIsAsciiOnly) {
  // Covers all 256 byte values, so bytes of 128 and above never count as digits.
  for (int c = 0; c < 256; c++) EXPECT_EQ(is_digit(c), c >= '0' && c <= '9') << c;
}

TEST(ByteText, Searches) {
  char text[] = "a\\b/c\\d";
  EXPECT_EQ(str_find(text, '\\'), text + 1);
  EXPECT_EQ(str_find_last(text, '\\'), text + 5);
  EXPECT_EQ(str_find(text, 'z'), nullptr);
  // Searching for the terminator finds it, at the end of the 7-character text.
  EXPECT_EQ(str_find(text, '\0'), text + 7);
  EXPECT_EQ(str_find_any(text, "/\\"), text + 1);
  EXPECT_EQ(str_find_any(text, "xyz"), nullptr);
}

TEST(ByteText, CopyAppendAndFormat) {
  char buffer[1025];
  str_copy(buffer, "dir");
  str_append(buffer, "\\file");
  EXPECT_STREQ(buffer, "dir\\file");
  EXPECT_EQ(str_length(buffer), 8);
  // The return value is the formatted length: "count=42" is 8 characters.
  EXPECT_EQ(format_text(buffer, "%s=%d", "count", 42), 8);
  EXPECT_STREQ(buffer, "count=42");
}

}  // namespace
