/*
 * Checks move_file on narrow and wide names: files and folders move to names not yet in use, while
 * a taken target or a missing source makes it fail and leaves both files as they were.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/disk_file.h"
#include "runtime/file_operations.h"
#include "runtime/folder_creation.h"
#include "tests/support/temp_folder.h"

namespace {

// A failing ASSERT here ends only this helper, not the calling test.
void make_file(const std::string& path, const char* bytes, const char16_t* wide = nullptr) {
  DiskFile f;
  ASSERT_TRUE(f.create(path.c_str(), wide));
  ASSERT_TRUE(f.write(bytes, static_cast<uint32_t>(std::char_traits<char>::length(bytes))));
  ASSERT_TRUE(f.close());
}

// A file or folder moves to a free name, narrow or wide, and never over an
// existing one.
TEST(MoveFile, RenamesToAFreeNameOnly) {
  TempFolder temp;
  make_file(temp.file("a.txt"), "a");
  make_file(temp.file("b.txt"), "b");
  EXPECT_TRUE(move_file(temp.file("a.txt").c_str(), nullptr, temp.file("c.txt").c_str(), nullptr));
  EXPECT_FALSE(file_exists(temp.file("a.txt").c_str()));
  EXPECT_EQ(temp.contents("c.txt"), "a");

  // The target exists, so the move fails and both files keep their contents.
  EXPECT_FALSE(move_file(temp.file("c.txt").c_str(), nullptr, temp.file("b.txt").c_str(), nullptr));
  EXPECT_EQ(temp.contents("c.txt"), "a");
  EXPECT_EQ(temp.contents("b.txt"), "b");
  EXPECT_FALSE(move_file(temp.file("missing").c_str(), nullptr, temp.file("d.txt").c_str(), nullptr));

  const std::string folder = temp.path() + "\\folder";
  ASSERT_EQ(create_folder(folder.c_str(), nullptr, 0x10), 0);
  EXPECT_TRUE(move_file(folder.c_str(), nullptr, temp.file("moved").c_str(), nullptr));
  EXPECT_TRUE(is_folder_attributes(get_attributes(temp.file("moved").c_str())));

  // The wide path copies each byte of the narrow temp path into one char16_t.
  const std::u16string from = std::u16string(temp.path().begin(), temp.path().end()) + u"\\c.txt";
  const std::u16string to =
      std::u16string(temp.path().begin(), temp.path().end()) + u"\\\u00e9t\u00e9 \u65e5.txt";
  // Empty narrow names with wide names given; the moved file is then found by its wide name alone.
  EXPECT_TRUE(move_file("", from.c_str(), "", to.c_str()));
  EXPECT_FALSE(file_exists(temp.file("c.txt").c_str()));
  EXPECT_TRUE(file_exists("", to.c_str()));
}

}  // namespace
