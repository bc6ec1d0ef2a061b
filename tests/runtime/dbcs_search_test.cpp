#include "runtime/dbcs_search.h"

#include <gtest/gtest.h>

#include "runtime/dbcs_table.h"
#include "tests/support/double_byte_code_page.h"

namespace {

using DbcsSearch = HandMadeDoubleByteCodePage;

TEST_F(DbcsSearch, TrailByteNeverMatches) {
  const struct {
    const char* text;
    char c;
    int first;  // -1: none
    int last;
  } cases[] = {
      {"a\\\x81\\b", '\\', 1, 1},  // the second backslash is a trail byte
      {"\x81\\x\\", '\\', 3, 3},  {"\x81\\\x81\\", '\\', -1, -1},
      {"\x81\\.\\.", '.', 2, 4},  {"\x81", '\x81', 0, 0},  // a lead byte before the terminator is a character
      {"\x81x", '\x81', -1, -1},                           // a lead byte is never a single-byte match
      {"ab", '\0', 2, 2},
  };
  for (const auto& c : cases) {
    const char* first = dbcs_find(c.text, c.c);
    const char* last = dbcs_find_last(c.text, c.c);
    EXPECT_EQ(first ? first - c.text : -1, c.first) << c.text;
    EXPECT_EQ(last ? last - c.text : -1, c.last) << c.text;
  }
}

TEST_F(DbcsSearch, StepsAsPlainBytesWithoutTheMultibyteFlag) {
  dbcs_table().multibyte = false;
  const char text[] = "a\\\x81\\b";
  EXPECT_EQ(dbcs_find_last(text, '\\'), text + 3);
  EXPECT_EQ(dbcs_find(text, '\\'), text + 1);
}

}  // namespace
