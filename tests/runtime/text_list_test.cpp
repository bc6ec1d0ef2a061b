/*
 * Checks TextList, which keeps narrow texts, each with an optional wide form, and hands them back
 * in insertion order through a cursor that next_text advances and rewind resets. Both forms of
 * next_text are exercised, writing pointers and filling fixed buffers, along with clear followed
 * by reuse and an empty text as an entry.
 */
#include "runtime/text_list.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Maps a null pointer to a visible marker, so a missing form compares as a string instead of as a
// null pointer.
std::string narrow_or_none(const char* s) { return s ? s : "(none)"; }
std::u16string wide_or_none(const char16_t* s) { return s ? s : u"(none)"; }

TEST(TextList, WideFormsStayWithTheirTexts) {
  TextList list;
  EXPECT_EQ(list.add_text("a"), 0);
  EXPECT_EQ(list.add_text("b", u"w"), 2);
  EXPECT_EQ(list.add_text("c", u""), 4);  // an empty wide form counts as none
  EXPECT_EQ(list.add_text("dd", u"xyz"), 6);
  EXPECT_EQ(list.count(), 4);

  const struct {
    const char* text;
    const char16_t* wide;
  } expected[] = {{"a", nullptr}, {"b", u"w"}, {"c", nullptr}, {"dd", u"xyz"}};
  // Two passes show that rewind moves the cursor back to the first entry after the list was read
  // to its end.
  for (int pass = 0; pass < 2; pass++) {
    list.rewind();
    for (const auto& e : expected) {
      const char* text;
      const char16_t* wide;
      ASSERT_TRUE(list.next_text(&text, &wide));
      EXPECT_EQ(narrow_or_none(text), e.text);
      EXPECT_EQ(wide_or_none(wide), wide_or_none(e.wide));
    }
    // text starts non-null so the check proves next_text writes null at the end, and a null wide
    // pointer is accepted there too.
    const char* text = "x";
    EXPECT_FALSE(list.next_text(&text, nullptr));
    EXPECT_EQ(text, nullptr);
  }
}

TEST(TextList, SkippingWideFormsKeepsThePairing) {
  TextList list;
  list.add_text("a", u"A");
  list.add_text("b");
  list.add_text("c", u"C");
  const char* text;
  const char16_t* wide;
  // The first two entries are read without their wide forms, yet the third must still get C and
  // not a form from a skipped entry.
  ASSERT_TRUE(list.next_text(&text, nullptr));
  ASSERT_TRUE(list.next_text(&text, nullptr));
  ASSERT_TRUE(list.next_text(&text, &wide));
  EXPECT_STREQ(text, "c");
  EXPECT_EQ(wide_or_none(wide), u"C");
}

TEST(TextList, NextIntoBuffers) {
  TextList list;
  list.add_text("plain");
  list.add_text("name", u"wide name");
  list.add_text("longer than eight");
  char text[8];
  char16_t wide[8];
  ASSERT_TRUE(list.next_text(text, wide, 8));
  EXPECT_STREQ(text, "plain");
  EXPECT_EQ(std::u16string(wide), u"");
  ASSERT_TRUE(list.next_text(text, wide, 8));
  EXPECT_STREQ(text, "name");
  EXPECT_EQ(std::u16string(wide), u"wide na");  // cut, still terminated
  // Eight units hold seven characters and the terminator, so the long text keeps only its first
  // seven.
  ASSERT_TRUE(list.next_text(text, nullptr, 8));
  EXPECT_STREQ(text, "longer ");
  EXPECT_FALSE(list.next_text(text, wide, 8));
  EXPECT_STREQ(text, "");
  EXPECT_EQ(std::u16string(wide), u"");
}

TEST(TextList, ClearEmptiesAndAllowsReuse) {
  TextList list;
  list.add_text("a", u"A");
  list.add_text("b");
  const char* text;
  const char16_t* wide;
  ASSERT_TRUE(list.next_text(&text, &wide));
  // The list is cleared after a partial read, so the following reads must start from the first new
  // entry.
  list.clear();
  EXPECT_EQ(list.count(), 0);
  EXPECT_FALSE(list.next_text(&text, &wide));
  list.add_text("n", u"N");
  ASSERT_TRUE(list.next_text(&text, &wide));
  EXPECT_STREQ(text, "n");
  EXPECT_EQ(wide_or_none(wide), u"N");
}

TEST(TextList, EmptyTextIsAnEntry) {
  TextList list;
  list.add_text("");
  list.add_text("x");
  const char* text;
  ASSERT_TRUE(list.next_text(&text, nullptr));
  EXPECT_STREQ(text, "");
  ASSERT_TRUE(list.next_text(&text, nullptr));
  EXPECT_STREQ(text, "x");
}

}  // namespace
