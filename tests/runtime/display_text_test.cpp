#include "runtime/display_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/message_ids.h"
#include "runtime/message_line.h"

namespace {

#ifdef _WIN32
constexpr bool kAnsiIsUtf8 = false;
#else
constexpr bool kAnsiIsUtf8 = true;
#endif

std::string escaped(const char* text, DisplayCharset charset, size_t size = kDisplayNameSize) {
  std::string out(size, '#');
  const size_t length = escape_for_display(text, out.data(), out.size(), charset);
  EXPECT_EQ(length, std::strlen(out.c_str())) << text;
  return out.c_str();
}

// A name can neither drive a terminal nor start a line of its own.
TEST(DisplayText, ControlCharactersAreEscaped) {
  const struct {
    const char* text;
    const char* ascii;
    const char* utf8;
  } cases[] = {
      {"plain name.txt", "plain name.txt", "plain name.txt"},
      {"a\x1b[2Jb", "a\\x1B[2Jb", "a\\x1B[2Jb"},
      {"x\nExtracting y", "x\\x0AExtracting y", "x\\x0AExtracting y"},
      {"\r\t\x01\x7f", "\\x0D\\x09\\x01\\x7F", "\\x0D\\x09\\x01\\x7F"},
      {"dir\\file", "dir\\file", "dir\\file"},
      {"caf\xc3\xa9", "caf\\xC3\\xA9", "caf\xc3\xa9"},
      {"\xe6\x97\xa5\xf0\x9f\x98\x80", "\\xE6\\x97\\xA5\\xF0\\x9F\\x98\\x80", "\xe6\x97\xa5\xf0\x9f\x98\x80"},
      {"c1\xc2\x9b"
       "2J",
       "c1\\xC2\\x9B2J", "c1\\xC2\\x9B2J"},                    // CSI as a C1 control
      {"\xc2\xa0", "\\xC2\\xA0", "\xc2\xa0"},                  // first character after C1
      {"bad\xff\xc3", "bad\\xFF\\xC3", "bad\\xFF\\xC3"},       // not UTF-8, cut
      {"\xc0\xaf", "\\xC0\\xAF", "\\xC0\\xAF"},                // overlong
      {"\xed\xa0\x80", "\\xED\\xA0\\x80", "\\xED\\xA0\\x80"},  // a surrogate
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escaped(c.text, DisplayCharset::ascii), c.ascii) << c.text;
    EXPECT_EQ(escaped(c.text, DisplayCharset::utf8), c.utf8) << c.text;
    if (kAnsiIsUtf8) {
      EXPECT_EQ(escaped(c.text, DisplayCharset::ansi), c.utf8) << c.text;
    }
  }
  // A single-byte ANSI code page keeps every byte from 0x80 up.
  if (!kAnsiIsUtf8) {
    EXPECT_EQ(escaped("\x1b\x80\xe9", DisplayCharset::ansi), "\\x1B\x80\xe9");
  }
}

TEST(DisplayText, CutOnlyBetweenWholeEscapesAndCharacters) {
  EXPECT_EQ(escaped("ab\x01", DisplayCharset::ascii, 6), "ab");
  EXPECT_EQ(escaped("ab\x01", DisplayCharset::ascii, 7), "ab\\x01");
  EXPECT_EQ(escaped("a\xe6\x97\xa5", DisplayCharset::utf8, 4), "a");
  EXPECT_EQ(escaped(nullptr, DisplayCharset::ascii), "");
  char one = '#';
  EXPECT_EQ(escape_for_display("abc", &one, 1), 0u);
  EXPECT_EQ(one, 0);
}

// A name cannot show its letters in another order, or hide some of them:
// the bidirectional and other invisible format characters are written as
// their code points, \uXXXX (\UXXXXXXXX above U+FFFF); the ASCII form
// escapes their bytes as it does every byte from 0x80 up.
TEST(DisplayText, FormatCharactersAreEscapedAsCodePoints) {
  const struct {
    const char* text;
    const char* ascii;
    const char* utf8;
  } cases[] = {
      {"invoice\xe2\x80\xae"
       "fdp.exe",
       "invoice\\xE2\\x80\\xAEfdp.exe", "invoice\\u202Efdp.exe"},  // RLO
      {"a\xe2\x80\x8e"
       "b\xe2\x80\x8f"
       "c",
       "a\\xE2\\x80\\x8Eb\\xE2\\x80\\x8Fc", "a\\u200Eb\\u200Fc"},  // LRM, RLM
      {"\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad",
       "\\xE2\\x80\\xAA\\xE2\\x80\\xAB\\xE2\\x80\\xAC\\xE2\\x80\\xAD", "\\u202A\\u202B\\u202C\\u202D"},
      {"\xe2\x81\xa6x\xe2\x81\xa7y\xe2\x81\xa8z\xe2\x81\xa9", nullptr,
       "\\u2066x\\u2067y\\u2068z\\u2069"},    // isolates
      {"\xd8\x9c", "\\xD8\\x9C", "\\u061C"},  // Arabic letter mark
      {"zero\xe2\x80\x8bwidth\xe2\x80\x8c\xe2\x80\x8d", nullptr, "zero\\u200Bwidth\\u200C\\u200D"},
      {"line\xe2\x80\xa8para\xe2\x80\xa9", nullptr, "line\\u2028para\\u2029"},
      {"\xef\xbb\xbf"
       "bom\xc2\xad",
       nullptr, "\\uFEFFbom\\u00AD"},
      {"tag\xf3\xa0\x80\x81", "tag\\xF3\\xA0\\x80\\x81", "tag\\U000E0001"},
      // Their neighbours are letters and punctuation, shown as they are.
      {"\xe2\x80\x90\xe2\x80\xaf\xe2\x81\xb0\xd8\x9b", nullptr,
       "\xe2\x80\x90\xe2\x80\xaf\xe2\x81\xb0\xd8\x9b"},
  };
  for (const auto& c : cases) {
    if (c.ascii != nullptr) {
      EXPECT_EQ(escaped(c.text, DisplayCharset::ascii), c.ascii) << c.text;
    }
    EXPECT_EQ(escaped(c.text, DisplayCharset::utf8), c.utf8) << c.text;
    if (kAnsiIsUtf8) {
      EXPECT_EQ(escaped(c.text, DisplayCharset::ansi), c.utf8) << c.text;
    }
    // Escaped once is escaped for good.
    EXPECT_EQ(escaped(c.utf8, DisplayCharset::utf8), c.utf8) << c.text;
  }
  // Cut before an escape that would not fit whole.
  EXPECT_EQ(escaped("ab\xe2\x80\xae", DisplayCharset::utf8, 8), "ab");
  EXPECT_EQ(escaped("ab\xe2\x80\xae", DisplayCharset::utf8, 9), "ab\\u202E");
}

// A message of several lines keeps its line ends and nothing else.
TEST(DisplayText, MessageTextsKeepTheirLineEnds) {
  char out[64];
  const size_t length =
      escape_lines_for_display("one\ntwo\x1b[2J\r\n\xe2\x80\xae", out, sizeof(out), DisplayCharset::utf8);
  EXPECT_STREQ(out, "one\ntwo\\x1B[2J\\x0D\n\\u202E");
  EXPECT_EQ(length, std::strlen(out));
  escape_for_display("one\ntwo", out, sizeof(out), DisplayCharset::utf8);
  EXPECT_STREQ(out, "one\\x0Atwo");
}

TEST(DisplayText, MessageLinesEscapeTheirArgument) {
  char line[kMessageLineSize];
  format_display_line("Extracting %s", "x\nExtracting evil", line);
  EXPECT_STREQ(line, "Extracting x\\x0AExtracting evil");
  EXPECT_FALSE(format_message_line(kMsgSeekError + 100000, "x", line));
  EXPECT_STREQ(line, "");
#ifndef _WIN32
  // (Windows test programs carry no string table; the module does.)
  ASSERT_TRUE(format_message_line(kMsgCannotCreate, "a\x1b]0;title\x07", line));
  EXPECT_STREQ(line, "Cannot create a\\x1B]0;title\\x07");
#endif
}

}  // namespace
