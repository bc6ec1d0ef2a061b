/*
 * Tests the helpers that split paths into folder, name and extension, find roots and wildcards,
 * and turn slashes into backslashes, on narrow and, for name_part, wide strings. DoubleBytePage
 * changes the shared dbcs_table for the life of one test, so trail bytes that look like separators
 * must stay inside their character. Buffers are copied from the case tables before any helper that
 * writes into them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/name_parts.h"
#include "runtime/dbcs_table.h"

namespace {

// Pretends the ANSI code page has double-byte characters with lead byte
// 0x81, whose trail bytes may look like separators, dots or colons.
class DoubleBytePage {
 public:
  // The whole table is copied before it is changed, so the destructor puts back every lead flag,
  // not just 0x81.
  DoubleBytePage() : saved_(dbcs_table()) {
    dbcs_table().multibyte = true;
    dbcs_table().lead[0x81] = true;
  }
  ~DoubleBytePage() { dbcs_table() = saved_; }

 private:
  DbcsTable saved_;
};

struct PartCase {
  const char* path;
  const char* name;
  const char* folder;
};

TEST(NameParts, NameAndFolderPart) {
  const PartCase cases[] = {
      {"dir\\file", "file", "dir\\"},
      {"a/b\\c.txt", "c.txt", "a/b\\"},
      {"file", "file", ""},
      {"C:name", "name", "C:"},
      {"C:\\name", "name", "C:\\"},
      {"dir\\", "", "dir\\"},
      {"", "", ""},
      {"1:x", "x", "1:"},  // any single-byte character before the colon
  };
  for (const PartCase& c : cases) {
    char path[64];
    std::strcpy(path, c.path);
    EXPECT_STREQ(name_part(path), c.name) << c.path;
    char folder[64];
    folder_part(path, folder, sizeof(folder));
    EXPECT_STREQ(folder, c.folder) << c.path;

    // Copying each byte into a char16_t widens the text only because every case path is ASCII.
    std::u16string wide(c.path, c.path + std::strlen(c.path));
    EXPECT_EQ(std::u16string(name_part_w(wide.c_str())), std::u16string(c.name, c.name + std::strlen(c.name)))
        << c.path;
  }
}

// "dir\\" needs five bytes with its terminator and the buffer has four, so the result is empty
// rather than cut short.
TEST(NameParts, FolderPartThatDoesNotFitIsEmpty) {
  char folder[4] = "xyz";
  folder_part("dir\\file", folder, sizeof(folder));
  EXPECT_STREQ(folder, "");
}

TEST(NameParts, RemoveNamePart) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\name", "C:\\"}, {"\\name", "\\"}, {"dir\\name", "dir"}, {"C:\\a\\b", "C:\\a"},
      {"C:name", "C:"},     {"name", ""},     {"a/b/c", "a/b"},     {"\\\\srv\\share", "\\\\srv"},
  };
  for (const auto& [before, after] : cases) {
    char path[64];
    std::strcpy(path, before);
    // The separator stays only when it belongs to a root such as "C:\\" or "\\"; otherwise it
    // goes, so "\\\\srv\\share" becomes "\\\\srv".
    remove_name_part(path);
    EXPECT_STREQ(path, after) << before;
  }
}

TEST(NameParts, LastCharAndExtension) {
  char empty[] = "";
  // For an empty text last_char returns the text itself, never a pointer before it.
  EXPECT_EQ(last_char(empty), empty);
  const char* text = "abc";
  EXPECT_EQ(last_char(text), text + 2);

  const struct {
    const char* path;
    const char* extension;  // null: none
  } cases[] = {
      {"a.b.txt", ".txt"}, {"dir.d\\file", nullptr}, {"dir.d\\file.", "."},
      {"readme", nullptr}, {".profile", ".profile"}, {"", nullptr},
  };
  for (const auto& c : cases) {
    // The extension starts at the last dot of the name part, so a dot in a folder does not count,
    // and a leading dot makes the whole name one.
    const char* ext = extension_of(c.path);
    if (c.extension == nullptr) {
      EXPECT_EQ(ext, nullptr) << c.path;
    } else {
      EXPECT_STREQ(ext, c.extension) << c.path;
    }
  }
  // The comparison ignores case and takes the extension without its dot, so "txtx" and a dotted
  // folder both fail.
  EXPECT_TRUE(has_extension("dir\\A.TXT", "txt"));
  EXPECT_FALSE(has_extension("dir.txt\\a", "txt"));
  EXPECT_FALSE(has_extension("a.txtx", "txt"));
}

TEST(NameParts, DoubleByteTrailBytesAreNotSeparators) {
  DoubleBytePage page;
  // 0x81 0x5C is one character whose trail byte is a backslash.
  EXPECT_STREQ(name_part("ab\x81\\cd"), "ab\x81\\cd");
  EXPECT_STREQ(name_part("x\\ab\x81\\cd"), "ab\x81\\cd");
  const char* text = "a\x81\\";
  // The last character starts at the lead byte, one byte in, not at the backslash.
  EXPECT_EQ(last_char(text), text + 1);
  EXPECT_EQ(extension_of("a\x81."), nullptr);
  // A lead byte first: the colon is its trail byte, not a drive.
  EXPECT_STREQ(name_part("\x81:x"), "\x81:x");
  char path[] = "a\x81/b/c";
  to_backslashes(path);
  // Only the slash after b is changed; the one after the lead byte is its trail byte.
  EXPECT_STREQ(path, "a\x81/b\\c");
  // A lead byte just before the terminator is one character of its own.
  const char* dangling = "ab\x81";
  EXPECT_EQ(last_char(dangling), dangling + 2);
}

TEST(NameParts, WildcardsDriveAndRoot) {
  EXPECT_TRUE(has_wildcards("a*", nullptr));
  // A non-empty wide form decides on its own; the narrow form counts only when the wide one is
  // null or empty.
  EXPECT_TRUE(has_wildcards("a?", u""));     // empty wide form: the narrow one counts
  EXPECT_FALSE(has_wildcards("a*", u"ab"));  // the wide form wins
  EXPECT_TRUE(has_wildcards("ab", u"a?"));
  EXPECT_FALSE(has_wildcards(nullptr, nullptr));

  EXPECT_TRUE(is_drive_path("c:x"));
  EXPECT_TRUE(is_drive_path("Z:\\"));
  // Unlike name_part, is_drive_path wants a letter before the colon.
  EXPECT_FALSE(is_drive_path("1:\\"));
  EXPECT_FALSE(is_drive_path("\\\\srv"));

  // A drive root always ends in a backslash, even for "D:y"; a network root needs both server and
  // share, and anything else gives an empty root.
  const std::pair<const char*, const char*> roots[] = {
      {"d:\\x\\y", "d:\\"},
      {"D:y", "D:\\"},
      {"\\\\srv\\share\\x", "\\\\srv\\share\\"},
      {"\\\\srv\\share", "\\\\srv\\share"},
      {"\\\\srv", ""},
      {"\\x\\y", ""},
      {"dir\\x", ""},
  };
  for (const auto& [path, root] : roots) {
    // The garbage start shows that path_root writes its output even when the root is empty.
    char out[64] = "garbage";
    path_root(path, out, sizeof(out));
    EXPECT_STREQ(out, root) << path;
  }
}

TEST(NameParts, ToBackslashes) {
  char path[] = "a/b\\c/";
  EXPECT_EQ(to_backslashes(path), path);
  EXPECT_STREQ(path, "a\\b\\c\\");

  char source[] = "x/y";
  char out[8];
  EXPECT_STREQ(to_backslashes(source, out, sizeof(out)), "x\\y");
  EXPECT_STREQ(source, "x/y");
  char small[3] = "zz";
  // "x\\y" needs four bytes and the buffer has three, so the copying form gives an empty result.
  EXPECT_STREQ(to_backslashes(source, small, sizeof(small)), "");
}

}  // namespace
