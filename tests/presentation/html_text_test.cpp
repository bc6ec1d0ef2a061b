/*
 * Tests the presentation text helpers: spotting HTML in text, turning plain text into HTML in
 * place and sizing the result, building a whole document, spoiling its charset name, turning HTML
 * back into plain text, the browser-like plain version, and UTF-16 to UTF-8 encoding. Functions
 * that return heap text are checked through take, which copies the text and frees it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "presentation/html_detection.h"
#include "presentation/html_document.h"
#include "presentation/html_to_plain_text.h"
#include "presentation/plain_text_to_html.h"
#include "presentation/plain_text_version.h"
#include "presentation/utf8_encoding.h"
#include "runtime/heap_memory.h"

namespace {

// The style block that plain-text conversion puts in front of the text.
const std::string kStyle = kPlainTextStyle;
// The head that a UTF-8 document gets just after its opening html tag.
const std::string kHead =
    "<head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head>";
// The UTF-8 byte order mark that starts every UTF-8 document.
const std::string kBom = "\xEF\xBB\xBF";
// "cafe" with an acute e in the ANSI code page: Windows-1252 on the Windows
// test machines, UTF-8 on Linux.
#ifdef _WIN32
const char kAnsiCafe[] = "caf\xE9";
#else
const char kAnsiCafe[] = "caf\xC3\xA9";
#endif

// Takes over a heap text from the functions under test.
std::string take(char* text) {
  EXPECT_NE(text, nullptr);
  // A null result counts as a failure and yields an empty string.
  if (!text) return {};
  std::string result = text;
  mem_free(text);
  return result;
}

std::string plain_to_html(const std::string& text) {
  std::string buffer = text;
  // The conversion works in place, so the buffer holds the longer of the input and the output plus
  // a terminator; the length excludes the terminator.
  buffer.resize(std::max(plain_text_html_length(text.c_str()), text.size()) + 1);
  EXPECT_TRUE(plain_text_to_html(buffer.data(), buffer.size()));
  // c_str stops at the terminator and drops the unused tail of the buffer.
  return buffer.c_str();
}

TEST(LooksLikeHtml, NeedsAClosingTagWithinNineteenCharacters) {
  const struct {
    const char* text;
    bool html;
  } cases[] = {
      {"some <b>bold</b> word", true},
      {"one<br>two<br>", false},
      {"a </ b", false},  // no ">" at all
      {"<p>opening tags only<p>", false},
      {"</>", true},                      // ">" two after "<"
      {"x</abcdefghijklmnopq>", true},    // ">" nineteen after "<"
      {"x</abcdefghijklmnopqr>", false},  // twenty after "<"
      {"< /b>", false},                   // "/" must follow "<" directly
      {"", false},
      {"</", false},
  };
  // Opening tags such as "<br>" never count; only "</" followed by a ">" does.
  for (const auto& c : cases) EXPECT_EQ(looks_like_html(c.text), c.html) << c.text;
}

TEST(PlainTextToHtml, BreaksAndBlanks) {
  const struct {
    const char* text;
    const char* body;  // after the style block
  } cases[] = {
      {"para one\r\n\r\n\r\npara two", "para one<br><br>para two"},  // two blank lines
      {"line one\r\nline two", "line one\r\nline two"},              // a single break stays
      {"a\r\n\r\nb", "a<br>b"},
      {"a   b", "a &nbsp;&nbsp;b"},
      {" lead", " lead"},
      {"  two", " &nbsp;two"},
      {"end\r\n\r\n", "end<br>"},
      {"", ""},
  };
  // A run of n line breaks with n of 2 or more becomes n - 1 "<br>" with the breaks dropped, while
  // a single break stays. In a run of blanks, every blank after the first becomes "&nbsp;".
  for (const auto& c : cases) {
    EXPECT_EQ(plain_to_html(c.text), kStyle + c.body) << c.text;
    EXPECT_EQ(plain_text_html_length(c.text), kStyle.size() + std::string(c.body).size()) << c.text;
  }
}

TEST(PlainTextToHtml, LeavesTheTextWhenTheBufferIsShort) {
  const std::string text = "a  b";
  // needed includes the terminator; one byte less fails and leaves the text as it was.
  const size_t needed = plain_text_html_length(text.c_str()) + 1;
  std::string buffer = text;
  buffer.resize(needed - 1);
  EXPECT_FALSE(plain_text_to_html(buffer.data(), buffer.size()));
  EXPECT_STREQ(buffer.c_str(), "a  b");
  buffer.resize(needed);
  EXPECT_TRUE(plain_text_to_html(buffer.data(), buffer.size()));
  EXPECT_EQ(std::string(buffer.c_str()), kStyle + "a &nbsp;b");
}

TEST(BuildHtmlDocument, WrapsTextAndKeepsTheTextsOwnHtmlTag) {
  const struct {
    const char* text;
    bool utf8;
    std::string document;
  } cases[] = {
      {"Hello", false, kStyle + "<html>Hello</html>"},
      {"Hello", true, kBom + kStyle + "<html>" + kHead + "Hello</html>"},
      {"<b>bold</b>", false, "<html><b>bold</b></html>"},
      // Blanks and an upper-case tag: the text goes in after its own tag and
      // brings its own end.
      {"   <HTML><b>x</b></HTML>", false, "<html><b>x</b></HTML>"},
      {"  <Html><i>y</i></html>", true, kBom + "<html>" + kHead + "<i>y</i></html>"},
      {kAnsiCafe, true, kBom + kStyle + "<html>" + kHead + "caf\xC3\xA9</html>"},
  };
  // Plain text gets the style block and HTML text does not. UTF-8 adds the mark in front and the
  // head after "<html>". A text that starts with its own html tag, after blanks and in any case,
  // has that tag replaced and keeps its own end tag.
  for (const auto& c : cases) EXPECT_EQ(take(build_html_document(c.text, c.utf8)), c.document) << c.text;
}

// The whole document, head included, is converted; its buffer must hold the
// converted document, which for blanks is six times the text and more.
TEST(BuildHtmlDocument, SizesTheBufferForWhatItHolds) {
  for (const size_t n : {size_t{1}, size_t{2}, size_t{40}, size_t{5000}}) {
    const std::string blanks(n, ' ');
    // The first blank stays and each later one becomes six characters: 5000 blanks give 1 + 4999 *
    // 6 = 29995.
    const std::string expected_body = " " + [&] {
      std::string s;
      for (size_t i = 1; i < n; i++) s += "&nbsp;";
      return s;
    }();
    EXPECT_EQ(take(build_html_document(blanks.c_str(), true)),
              kBom + kStyle + "<html>" + kHead + expected_body + "</html>")
        << n;
    EXPECT_EQ(take(build_html_document(blanks.c_str(), false)), kStyle + "<html>" + expected_body + "</html>")
        << n;
  }
  std::string long_text;
  for (int i = 0; i < 3000; i++) long_text += "word  \r\n\r\n\r\n";
  const std::string document = take(build_html_document(long_text.c_str(), true));
  // Each "word  " followed by three breaks becomes "word &nbsp;<br><br>"; 6 and 7 are the lengths
  // of "<html>" and "</html>".
  EXPECT_EQ(document.size(), kBom.size() + kStyle.size() + 6 + kHead.size() +
                                 3000 * std::string("word &nbsp;<br><br>").size() + 7);
}

// When the text does not convert to UTF-8 the head's "utf-8" is spoilt; in a
// converted plain text the head stands behind the style block.
TEST(BuildHtmlDocument, SpoilsTheCharsetNameWhereverTheHeadStands) {
  const std::string spoilt_head =
      "<head><meta http-equiv=\"content-type\" content=\"text/html; charset=_tf-8\"></head>";
  const struct {
    std::string document;
    std::string spoilt;
  } cases[] = {
      {kStyle + "<html>" + kHead + "a &nbsp;b</html>", kStyle + "<html>" + spoilt_head + "a &nbsp;b</html>"},
      {"<html>" + kHead + "<b>x</b></html>", "<html>" + spoilt_head + "<b>x</b></html>"},
      {kStyle + "<html>no head</html>", kStyle + "<html>no head</html>"},
  };
  for (const auto& c : cases) {
    std::string document = c.document;
    // Works in place; a document without a head is left unchanged.
    spoil_document_charset(document.data());
    EXPECT_EQ(document, c.spoilt);
  }
}

TEST(HtmlToPlainText, DropsTagsEntitiesAndRepeatedBlanks) {
  const struct {
    const char* text;
    const char* plain;
  } cases[] = {
      {"a&amp;b</p>c", "ab\r\n\r\nc"},
      {"one<BR>two</b>", "one\r\ntwo"},
      {"x</P>y", "x\r\n\r\ny"},
      {"<style>p{color:red}</STYLE>text</i>", "text"},
      {"<style>never closed</i>", ""},
      {"<b>line\r\nnext</b>", "line next"},  // HTML: a break is a blank
      {"\r\nlead</b>", "lead"},              // not at the start
      {"a  \r\n b</b>", "a b"},
      {"plain\r\ntext  here", "plain\r\ntext here"},  // plain: breaks stay, blanks shrink
      {"plain &amp; kept", "plain &amp; kept"},
      {"a &nosemicolonwithintwentychars; b</b>", "a &nosemicolonwithintwentychars; b"},
      {"open <tag never closed", "open "},
  };
  // Text with a closing tag is read as HTML. Tags and entities are dropped, "</p>" gives two
  // breaks and "<br>" one, and style content goes with its tags. An entity with no ";" within
  // twenty characters and plain text keep their "&". An unclosed tag or style drops everything
  // after it.
  for (const auto& c : cases) EXPECT_EQ(take(html_to_plain_text(c.text)), c.plain) << c.text;
}

TEST(PlainTextVersion, BreaksLikeTheBrowser) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"Line one\r\nline two\r\n\r\nNext   paragraph", "Line one line two\r\nNext paragraph"},
      {"First\r\n\r\n\r\nSecond", "First\r\n\r\nSecond"},
      {"<p>Rendered</p><br>text", "Rendered\r\n\r\n\r\ntext"},
      {"a < b", "a "},
  };
  // The result matches plain-to-HTML followed by HTML-to-plain. Three breaks become "<br><br>" and
  // then two breaks, and a single break stays in the HTML and then becomes a blank.
  for (const auto& c : cases) EXPECT_EQ(take(plain_text_version(c.text)), c.shown) << c.text;
}

// A high surrogate without its pair and a lone low surrogate both encode as the same three-byte
// sequence.
TEST(Utf8Encoding, AllLengthsAndLoneSurrogates) {
  const struct {
    std::u16string wide;
    std::string utf8;
  } cases[] = {
      {u"A", "A"},
      {u"\u00E9", "\xC3\xA9"},
      {u"\u20AC", "\xE2\x82\xAC"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {std::u16string(1, char16_t{0xD800}) + u"x", "\xEF\xBF\xBDx"},
      {std::u16string(1, char16_t{0xDC00}), "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    // utf8_length excludes the terminator. The '?' fill shows a short write, and the comparison
    // includes the '\0' that encode_utf8 writes.
    std::string out(utf8_length(c.wide.c_str()) + 1, '?');
    encode_utf8(c.wide.c_str(), out.data());
    EXPECT_EQ(out, c.utf8 + '\0');
  }
}

}  // namespace
