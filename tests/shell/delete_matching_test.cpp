#include "shell/delete_matching.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/folder_removal.h"
#include "tests/shell/action_fixtures.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A destination with a few files and folders, and a folder beside it that
// nothing may touch.
class DeleteMatching : public testing::Test {
 protected:
  void SetUp() override { plant(); }

  // Plants the files afresh.
  void plant() {
    std::error_code ignored;
    if (fs::exists(destination_ / "a.tmp"))
      fs::permissions(destination_ / "a.tmp", fs::perms::owner_write, fs::perm_options::add, ignored);
    fs::remove_all(destination_, ignored);
    fs::create_directories(destination_ / "sub" / "deeper");
    fs::create_directories(outside_);
    for (const char* name : {"a.tmp", "B.TMP", "keep.txt", "sub/c.tmp", "sub/deeper/d.txt"})
      write_text_file(destination_ / name, name);
    write_text_file(outside_ / "x.tmp", "outside");
    fs::permissions(destination_ / "a.tmp", fs::perms::owner_read);
  }

  // The names left in the destination, folders with a trailing "/".
  std::set<std::string> left() const {
    std::set<std::string> names;
    for (auto it = fs::recursive_directory_iterator(destination_); it != fs::recursive_directory_iterator();
         ++it)
      names.insert(fs::relative(it->path(), destination_).generic_string() + (it->is_directory() ? "/" : ""));
    return names;
  }

  TempFolder root_;
  fs::path destination_ = fs::path(root_.path()) / "dest";
  fs::path outside_ = fs::path(root_.path()) / "outside";
};

TEST_F(DeleteMatching, DeletesWhatMatchesInTheDestination) {
  struct Case {
    const char* mask;
    std::set<std::string> left;
  };
  const std::set<std::string> all = {"a.tmp",     "B.TMP",       "keep.txt",        "sub/",
                                     "sub/c.tmp", "sub/deeper/", "sub/deeper/d.txt"};
  const Case cases[] = {
      {"*.tmp", {"keep.txt", "sub/", "sub/c.tmp", "sub/deeper/", "sub/deeper/d.txt"}},
      {"keep.txt", {"a.tmp", "B.TMP", "sub/", "sub/c.tmp", "sub/deeper/", "sub/deeper/d.txt"}},
      {"sub", {"a.tmp", "B.TMP", "keep.txt"}},
      {"sub\\*.tmp", {"a.tmp", "B.TMP", "keep.txt", "sub/", "sub/deeper/", "sub/deeper/d.txt"}},
      {"sub/deeper", {"a.tmp", "B.TMP", "keep.txt", "sub/", "sub/c.tmp"}},
      {"*", {}},
      {"nothing*", all},
  };
  for (const Case& c : cases) {
    plant();
    {
      ScopedCurrentFolder in_destination(destination_);
      delete_matching(c.mask);
    }
    EXPECT_EQ(left(), c.left) << c.mask;
    EXPECT_EQ(read_text_file(outside_ / "x.tmp"), "outside") << c.mask;
  }
}

TEST_F(DeleteMatching, RefusesMasksThatLeaveTheDestination) {
  const std::string absolute = (outside_ / "*.tmp").string();
  const char* masks[] = {
      "..\\outside\\*.tmp",
      "../outside/*.tmp",
      "sub/../../outside/*.tmp",
      "sub\\...\\x.tmp",
      "..",
      "\\*.tmp",
      "/*.tmp",
      "C:\\*.tmp",
      "C:*.tmp",
      "c:",
      "a.tmp:stream",
      absolute.c_str(),
      "",
      "missing/*.tmp",
      "*/c.tmp",
  };
  ScopedCurrentFolder in_destination(destination_);
  for (const char* mask : masks) {
    EXPECT_FALSE(is_deletable_mask(mask)) << mask;
    delete_matching(mask);
    EXPECT_EQ(read_text_file(outside_ / "x.tmp"), "outside") << mask;
    EXPECT_TRUE(fs::exists(destination_ / "a.tmp")) << mask;
  }
  for (const char* mask : {"*.tmp", "sub\\*", "sub/deeper/d.txt", ".\\a.tmp", "name..with.dots"})
    EXPECT_TRUE(is_deletable_mask(mask)) << mask;
}

TEST(DeleteMatchingRoot, DrivesSharesAndShortFoldersAreRoots) {
  const std::pair<const char*, bool> cases[] = {
      {"C:\\", true},
      {"C:", true},
      {"/", true},
      {"/srv", false},
      {"C:\\x", false},
      {"d:\\Apps", false},
      {"\\\\server\\share\\", true},
      {"\\\\server\\share", true},
      {"\\\\server\\share\\x", false},
  };
  for (const auto& [folder, root] : cases) EXPECT_EQ(is_root_folder(folder), root) << folder;
}

#ifndef _WIN32
TEST_F(DeleteMatching, RemovesLinksNeverWhatTheyPointTo) {
  fs::create_directory_symlink(outside_, destination_ / "folder-link");
  fs::create_symlink(outside_ / "x.tmp", destination_ / "file-link.tmp");
  fs::create_directory_symlink(outside_, destination_ / "sub" / "inner-link");
  ScopedCurrentFolder in_destination(destination_);
  // Through a linked folder nothing is even looked at.
  for (const char* mask : {"folder-link/*.tmp", "folder-link\\x.tmp", "sub/inner-link/*"}) {
    EXPECT_FALSE(is_deletable_mask(mask)) << mask;
    delete_matching(mask);
  }
  EXPECT_EQ(read_text_file(outside_ / "x.tmp"), "outside");
  // The links themselves go; a folder holding one is emptied link by link.
  delete_matching("*");
  EXPECT_EQ(left(), std::set<std::string>{});
  EXPECT_EQ(read_text_file(outside_ / "x.tmp"), "outside");
}

// A local user who can write the destination swaps a folder of the mask for
// a link to a folder outside it, after the mask was checked: the folder is
// opened without passing through the link, and nothing outside is touched.
TEST_F(DeleteMatching, AFolderSwappedForALinkAfterTheCheckLeadsNowhere) {
  fs::create_directories(outside_ / "deeper");
  write_text_file(outside_ / "deeper" / "d.txt", "outside");
  ScopedCurrentFolder in_destination(destination_);
  ASSERT_TRUE(is_deletable_mask("sub/deeper"));
  ASSERT_TRUE(is_deletable_mask("sub\\*.tmp"));
  fs::rename(destination_ / "sub", destination_ / "moved");
  fs::create_directory_symlink(outside_, destination_ / "sub");
  // What the deleting goes on to do with the masks it checked.
  platform::FolderForRemoval folder;
  EXPECT_FALSE(folder.open("sub"));
  EXPECT_FALSE(platform::delete_tree("sub/deeper"));
  EXPECT_FALSE(platform::delete_tree("sub\\x.tmp"));
  EXPECT_EQ(read_text_file(outside_ / "x.tmp"), "outside");
  EXPECT_EQ(read_text_file(outside_ / "deeper" / "d.txt"), "outside");
}

// Once open, the folder is the one listed and emptied, whatever is put at
// its name meanwhile.
TEST_F(DeleteMatching, WorksInTheFolderItOpened) {
  ScopedCurrentFolder in_destination(destination_);
  platform::FolderForRemoval folder;
  ASSERT_TRUE(folder.open("sub"));
  fs::rename(destination_ / "sub", destination_ / "moved");
  fs::create_directory_symlink(outside_, destination_ / "sub");
  platform::FindData entry;
  std::set<std::string> removed;
  while (folder.next_match("*", &entry))
    if (folder.remove(entry)) removed.insert(entry.name);
  EXPECT_EQ(removed, (std::set<std::string>{"c.tmp", "deeper"}));
  EXPECT_EQ(read_text_file(outside_ / "x.tmp"), "outside");
  EXPECT_TRUE(fs::is_empty(destination_ / "moved"));
}
#endif

}  // namespace
