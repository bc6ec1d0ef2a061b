/*
 * Tests name validity checks, the replacement of invalid characters, the splitting of ";number"
 * version suffixes, bounded case-blind comparison, the plain ASCII test and the OEM to ANSI
 * conversions. Each case copies its text into a local buffer first, because several helpers change
 * it in place. The OEM cases check both that names come back unchanged and that a grown name never
 * leaves its buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/name_compare.h"
#include "runtime/name_validity.h"
#include "runtime/oem_names.h"

namespace {

TEST(NameValidity, IsValidName) {
  const std::pair<const char*, bool> cases[] = {
      {"C:\\dir\\a.txt", true}, {"a b.txt", true}, {"dir/x", true}, {"C:a:b", false},   {"a\tb", false},
      {"a*b", false},           {"", false},       {"a?", false},   {"a<b", false},     {"a>b", false},
      {"a|b", false},           {"a\"b", false},   {"ab:", false},  {"\x7f\xff", true},
  };
  for (const auto& [name, valid] : cases) EXPECT_EQ(is_valid_name(name), valid) << name;
}

TEST(NameValidity, ReplaceInvalidChars) {
  const struct {
    const char* before;
    bool all;
    const char* after;
  } cases[] = {
      {"a<b>:c", true, "a_b__c"},
      {"C:\\x", true, "C:\\x"},  // the drive colon stays
      {"a?b*c<d\x01", false, "a_b_c<d\x01"},
      {"a?b*c<d\x01", true, "a_b_c_d_"},
      {"ab:c", false, "ab_c"},  // late colons go even without all
  };
  for (const auto& c : cases) {
    char name[32];
    std::strcpy(name, c.before);
    replace_invalid_chars(name, c.all);
    EXPECT_STREQ(name, c.after) << c.before << " all=" << c.all;
  }
}

TEST(NameValidity, SplitVersion) {
  const struct {
    const char* narrow;
    const char16_t* wide;  // null: none
    unsigned version;
    const char* narrow_cut;
    const char16_t* wide_cut;
  } cases[] = {
      {"file.txt;12", nullptr, 12, "file.txt", nullptr},
      {"file.txt", nullptr, 0, "file.txt", nullptr},
      {"a;1;x", nullptr, 0, "a;1", nullptr},  // the last ";" counts
      {"a;", u"a;7", 7, "a", u"a"},           // the wide number fills in
      {"a;3", u"a;7", 3, "a", u"a"},          // the narrow number wins
      {"a", u"b;5", 5, "a", u"b"},
  };
  for (const auto& c : cases) {
    char narrow[32];
    char16_t wide[32] = {};
    std::strcpy(narrow, c.narrow);
    if (c.wide)
      std::char_traits<char16_t>::copy(wide, c.wide, std::char_traits<char16_t>::length(c.wide) + 1);
    EXPECT_EQ(split_version(narrow, c.wide ? wide : nullptr, false), c.version) << c.narrow;
    // With cut false the text is left as it was, while the same number is returned.
    EXPECT_STREQ(narrow, c.narrow) << "left alone without cut";
    EXPECT_EQ(split_version(narrow, c.wide ? wide : nullptr, true), c.version) << c.narrow;
    EXPECT_STREQ(narrow, c.narrow_cut);
    if (c.wide) {
      EXPECT_EQ(std::u16string(wide), std::u16string(c.wide_cut)) << c.narrow;
    }
  }
}

TEST(NameCompare, CaseBlindAndBounded) {
  EXPECT_EQ(compare_nocase("Readme.TXT", "readme.txt"), 0);
  EXPECT_NE(compare_nocase("a", "b"), 0);
  // At most n characters are compared, and the first five cover only "DOCS\\", so the names differ
  // first at the sixth.
  EXPECT_EQ(compare_nocase_n("DOCS\\a", "docs\\b", 5), 0);
  EXPECT_NE(compare_nocase_n("DOCS\\a", "docs\\b", 6), 0);
  // A short text takes part with its own length and is never read past.
  char shorter[3] = {'a', 'b', 0};
  EXPECT_NE(compare_nocase_n(shorter, "abc", 100), 0);
  EXPECT_EQ(compare_nocase_n(shorter, "AB", 100), 0);
}

TEST(NameCompare, PlainAscii) {
  EXPECT_TRUE(is_plain_ascii("Hello world ~"));
  EXPECT_TRUE(is_plain_ascii(""));
  // Control characters such as tab or 0x1f and anything outside seven bits fail, in narrow and
  // wide forms alike.
  EXPECT_FALSE(is_plain_ascii("tab\there"));
  EXPECT_FALSE(is_plain_ascii("caf\xe9"));
  EXPECT_TRUE(is_plain_ascii(u"Hello"));
  EXPECT_FALSE(is_plain_ascii(u"caf\u00e9"));
  EXPECT_FALSE(is_plain_ascii(u"a\x1f"));
}

TEST(NameOem, PlainAsciiIsUnchangedAndLongNamesAreRefused) {
  char name[64] = "dir\\Readme.txt";
  EXPECT_TRUE(oem_to_ansi_in_place(name, sizeof(name)));
  EXPECT_STREQ(name, "dir\\Readme.txt");
  EXPECT_TRUE(ansi_to_oem_in_place(name, sizeof(name)));
  EXPECT_STREQ(name, "dir\\Readme.txt");
  EXPECT_STREQ(oem_to_ansi_for_display("a.txt"), "a.txt");

  std::string long_name(1024, 'a');
  std::string buffer = long_name;
  // The buffer size counts the terminator; a 1024-character name is refused and its bytes are left
  // untouched.
  EXPECT_FALSE(oem_to_ansi_in_place(buffer.data(), buffer.size() + 1));
  EXPECT_EQ(buffer, long_name);
}

#ifndef _WIN32
// On Linux the OEM code page is 437 and the ANSI one UTF-8, so a name grows.
TEST(NameOem, GrowingNameStaysInItsBuffer) {
  char name[16] =
      "\x81"
      "ber.txt";  // u-umlaut in code page 437
  // Each OEM byte here becomes two UTF-8 bytes, so the name grows by one byte and still fits in
  // sixteen.
  EXPECT_TRUE(oem_to_ansi_in_place(name, sizeof(name)));
  EXPECT_STREQ(name,
               "\xc3\xbc"
               "ber.txt");
  EXPECT_TRUE(ansi_to_oem_in_place(name, sizeof(name)));
  EXPECT_STREQ(name,
               "\x81"
               "ber.txt");

  char small[6] = "\x81\x81\x81x";
  // Six bytes leave room for five plus a terminator, so a third two-byte character does not fit;
  // conversion stops after two, 'x' is dropped, and the call still succeeds.
  EXPECT_TRUE(oem_to_ansi_in_place(small, sizeof(small)));
  EXPECT_STREQ(small, "\xc3\xbc\xc3\xbc");  // cut at a character boundary
  EXPECT_STREQ(oem_to_ansi_for_display("\x81"), "\xc3\xbc");
}
#endif

}  // namespace
