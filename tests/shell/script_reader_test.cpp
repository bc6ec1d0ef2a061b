/*
 * Checks the script reader's line, field, block and message-text functions against tables of
 * inputs and the results they must give. read_lines calls read_script_line over a whole text,
 * keeping each word and argument until the call returns null, and then checks what that last call
 * left behind. read_block wraps read_script_block and frees its heap result with mem_free. The
 * cases cover the three kinds of line end, splitting at the first "=" only, environment expansion
 * in arguments but not in words or blocks, and the cutting of long lines, fields, expansions and
 * blocks to their buffers.
 */
#include "shell/script_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"
#include "runtime/heap_memory.h"

namespace {

// One parsed line; the defaulted == lets whole vectors of lines be compared in one EXPECT_EQ.
struct ScriptLine {
  std::string word;
  std::string argument;
  bool has_argument;
  bool operator==(const ScriptLine&) const = default;
};

// Lets gtest print a ScriptLine readably when a comparison fails.
void PrintTo(const ScriptLine& l, std::ostream* os) {
  *os << "{\"" << l.word << "\", \"" << l.argument << "\", " << l.has_argument << "}";
}

std::vector<ScriptLine> read_lines(const char* text) {
  std::vector<ScriptLine> lines;
  char word[kScriptLineSize];
  char argument[kScriptLineSize];
  // Starts true so that the check after the loop proves the final, null-returning call cleared the
  // flag itself.
  bool has_argument = true;
  // Each call returns where the next line starts, or null when no line is left; what the null call
  // writes is never pushed.
  for (const char* p = text; (p = read_script_line(p, word, argument, &has_argument)) != nullptr;)
    lines.push_back({word, argument, has_argument});
  EXPECT_EQ(word[0], 0) << "no line left: empty word";
  EXPECT_FALSE(has_argument);
  return lines;
}

std::string read_block(const char* text) {
  // The text is copied into a std::string before mem_free, so the result outlives the heap block.
  char* block = read_script_block(text);
  std::string result = block;
  mem_free(block);
  return result;
}

struct LinesCase {
  const char* text;
  std::vector<ScriptLine> lines;
};

// Blanks stay on both sides of "=", only the first "=" splits, "X=" counts as an argument while
// "Text" has none, and an empty text gives no line at all.
TEST(ScriptReader, WordsArgumentsAndLineEnds) {
  const LinesCase cases[] = {
      {"silent=1", {{"silent", "1", true}}},
      {" Silent=1", {{" Silent", "1", true}}},
      {"Path = C:\\x", {{"Path ", " C:\\x", true}}},
      {"Title=a=b", {{"Title", "a=b", true}}},
      {"Text", {{"Text", "", false}}},
      {"", {}},
      {"A=1\r\nB=2\nC=3\r\n", {{"A", "1", true}, {"B", "2", true}, {"C", "3", true}}},
      {"\n\nX=", {{"", "", false}, {"", "", false}, {"X", "", true}}},
      {"\r\r\n", {{"", "", false}, {"", "", false}}},
      {"A\r", {{"A", "", false}}},
      // A lone carriage return ends its line and nothing of the next one.
      {"Title=T\rPath=Sub\rSilent", {{"Title", "T", true}, {"Path", "Sub", true}, {"Silent", "", false}}},
      {"A\n\rB", {{"A", "", false}, {"", "", false}, {"B", "", false}}},
  };
  for (const LinesCase& c : cases) EXPECT_EQ(read_lines(c.text), c.lines) << c.text;
}

// Only a set variable between two percent signs is replaced, and only in an argument; unset names,
// an unclosed name and "%%" stay as written.
TEST(ScriptReader, ArgumentsAreExpandedBlocksAreNot) {
  ASSERT_TRUE(platform::set_environment("JAX_SCRIPT_NAME", "World"));
  const LinesCase cases[] = {
      {"Text=Hello %JAX_SCRIPT_NAME%!", {{"Text", "Hello World!", true}}},
      {"Text=%JAX_SCRIPT_NAME%%JAX_SCRIPT_NAME%", {{"Text", "WorldWorld", true}}},
      {"Text=%JAX_SCRIPT_UNSET% stays", {{"Text", "%JAX_SCRIPT_UNSET% stays", true}}},
      {"Text=100% and %JAX_SCRIPT_NAME", {{"Text", "100% and %JAX_SCRIPT_NAME", true}}},
      {"Text=%%", {{"Text", "%%", true}}},
      {"%JAX_SCRIPT_NAME%=x", {{"%JAX_SCRIPT_NAME%", "x", true}}},
      {"Text %JAX_SCRIPT_NAME%", {{"Text %JAX_SCRIPT_NAME%", "", false}}},
  };
  for (const LinesCase& c : cases) EXPECT_EQ(read_lines(c.text), c.lines) << c.text;
  // A block keeps percent text unexpanded, turns "\n" into "\r\n" and stops at the "}" line.
  EXPECT_EQ(read_block("Hello %JAX_SCRIPT_NAME%\n}"), "Hello %JAX_SCRIPT_NAME%\r\n");
}

TEST(ScriptReader, ExpansionIsCutToItsBuffer) {
  const std::string value(6000, 'v');
  ASSERT_TRUE(platform::set_environment("JAX_SCRIPT_LONG", value.c_str()));
  char out[16];
  // The 16-byte buffer keeps "ab" and 13 of the 6000 v's, 15 characters and the terminator.
  platform::expand_environment("ab%JAX_SCRIPT_LONG%", out, sizeof(out));
  EXPECT_EQ(std::string(out), "ab" + std::string(13, 'v'));
  std::vector<ScriptLine> lines = read_lines("Text=%JAX_SCRIPT_LONG%\nTitle=t");
  ASSERT_EQ(lines.size(), 2u);
  // The expanded argument is cut to kScriptLineSize - 1 characters and the next line is still read
  // whole.
  EXPECT_EQ(lines[0].argument, std::string(kScriptLineSize - 1, 'v'));
  EXPECT_EQ(lines[1], (ScriptLine{"Title", "t", true}));
}

TEST(ScriptReader, LongLineIsCutAndTheNextLineFollows) {
  const std::string text = std::string(5000, 'a') + "=x\r\nTitle=t";
  std::vector<ScriptLine> lines = read_lines(text.c_str());
  ASSERT_EQ(lines.size(), 2u);
  // The "=x" lies past the cut, so the first line has no argument, and the rest of it is skipped
  // rather than read as a new line.
  EXPECT_EQ(lines[0], (ScriptLine{std::string(kScriptLineSize - 1, 'a'), "", false}));
  EXPECT_EQ(lines[1], (ScriptLine{"Title", "t", true}));
}

struct FieldsCase {
  const char* argument;
  std::vector<std::string> fields;  // then empty fields and none
};

// Quotes group commas, a doubled quote gives one quote, blanks and tabs around a field go, an
// unclosed quote stays as text, a trailing comma adds no field and a leading one gives an empty
// field.
TEST(ScriptFields, CommasQuotesAndBlanks) {
  const FieldsCase cases[] = {
      {"\"a,b\",c", {"a,b", "c"}},
      {"\"\",x", {"", "x"}},
      {"a, \t b,c", {"a", "b", "c"}},
      {"a\"\"b", {"a\"b"}},
      {"\"x\"\"y\",z", {"x\"y", "z"}},
      {"say \"hi", {"say \"hi"}},
      {"say \"hi\" there,2", {"say hi there", "2"}},
      {"a,", {"a"}},
      {",b", {"", "b"}},
      {"\"\"", {""}},
      {"\"\"x", {"\"x"}},
      {"P,prog.exe,My Group,Runs it,My Program,icon.ico,extra",
       {"P", "prog.exe", "My Group", "Runs it", "My Program", "icon.ico", "extra"}},
      {"", {}},
  };
  for (const FieldsCase& c : cases) {
    const char* p = c.argument;
    char field[kScriptLineSize];
    for (const std::string& expected : c.fields) {
      ASSERT_NE(p, nullptr) << c.argument;
      // Returns where the next field starts; after the last field the next call writes an empty
      // field and returns null.
      p = split_script_field(p, field);
      EXPECT_EQ(field, expected) << c.argument;
    }
    // Past the last field: an empty field and none.
    EXPECT_EQ(split_script_field(p, field), nullptr) << c.argument;
    EXPECT_STREQ(field, "") << c.argument;
  }
  char field[kScriptLineSize] = "x";
  // A null position gives null and still clears the field.
  EXPECT_EQ(split_script_field(nullptr, field), nullptr);
  EXPECT_STREQ(field, "");
}

TEST(ScriptFields, LongFieldIsCut) {
  const std::string argument = std::string(5000, 'f') + ",next";
  char field[kScriptLineSize];
  // The field is cut to kScriptLineSize - 1 characters, yet the returned position is past the
  // comma, so "next" comes whole.
  const char* p = split_script_field(argument.c_str(), field);
  EXPECT_EQ(std::string(field), std::string(kScriptLineSize - 1, 'f'));
  split_script_field(p, field);
  EXPECT_STREQ(field, "next");
}

// "{" lines at the very start are dropped, trailing spaces go but a tab stays, leading blanks
// stay, a line starting with "}" ends the block, and no brace means reading to the end.
TEST(ScriptBlock, LinesBracesAndBlanks) {
  const std::pair<const char*, const char*> cases[] = {
      {"{\nline one  \n}\nText=after", "line one\r\n"},
      {"{\r\n{\r\nx\r\n}", "x\r\n"},
      {"\n{\n}", "\r\n{\r\n"},  // an empty first line keeps a later "{"
      {"a\n} rest of the line\nb", "a\r\n"},
      {"a\t \n b\n}", "a\t\r\n b\r\n"},
      {"no closing brace", "no closing brace\r\n"},
      {"Title=X\n}", "Title=X\r\n"},
      {"}", ""},
      {"", ""},
  };
  for (const auto& [text, block] : cases) EXPECT_EQ(read_block(text), block) << text;
  EXPECT_EQ(read_block(nullptr), "");
}

// Seventeen lines of 4001 bytes each once "\n" becomes "\r\n" overflow the block; the cut must not
// leave a lone "\r".
TEST(ScriptBlock, LongBlockIsCutWithoutHalfALineBreak) {
  std::string text;
  for (int i = 0; i < 17; i++) text += std::string(3999, 'b') + "\n";
  const std::string block = read_block(text.c_str());
  ASSERT_EQ(block.size(), static_cast<size_t>(kScriptBlockSize - 1));
  EXPECT_EQ(block.substr(0, 4001), std::string(3999, 'b') + "\r\n");
  EXPECT_EQ(block.back(), 'b');
}

// In place, "\\n" becomes a line break and "\\\\" one backslash, while any other backslash, a
// trailing one included, is kept.
TEST(ScriptReader, UnescapeMessageText) {
  const std::pair<const char*, const char*> cases[] = {
      {"Install?\\nNow", "Install?\nNow"},
      {"a\\\\nb", "a\\nb"},
      {"C:\\x", "C:\\x"},
      {"end\\", "end\\"},
      {"\\n\\n", "\n\n"},
      {"", ""},
  };
  for (const auto& [text, unescaped] : cases) {
    std::string buffer = text;
    unescape_message_text(buffer.data());
    EXPECT_STREQ(buffer.c_str(), unescaped) << text;
  }
}

}  // namespace
