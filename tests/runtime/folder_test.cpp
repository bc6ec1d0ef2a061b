/*
 * Checks folder creation, folder scans, single-name lookups, attributes, file times and full
 * paths, each test in a fresh temporary folder. Files are made through DiskFile and read back
 * through get_attributes, file_exists, find_entry or a FolderScan, so every test ties a writing
 * call to a reading one. Paths split only at backslashes, and wide names go with narrow ones where
 * a name may fall outside ASCII.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "runtime/disk_file.h"
#include "runtime/file_operations.h"
#include "runtime/folder_creation.h"
#include "runtime/folder_scan.h"
#include "runtime/local_time.h"
#include "runtime/open_file_table.h"
#include "platform/files.h"
#include "platform/text.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_hooks.h"

namespace {

class FolderTest : public testing::Test {
 protected:
  // Runs before each test, so the hooks are in place before any file is made.
  void SetUp() override { install_file_hooks(); }

  void make_file(const std::string& path, const char* bytes, const char16_t* wide = nullptr) {
    DiskFile f;
    ASSERT_TRUE(f.create(path.c_str(), wide));
    ASSERT_TRUE(f.write(bytes, static_cast<uint32_t>(std::char_traits<char>::length(bytes))));
    ASSERT_TRUE(f.close());
  }

  bool is_folder(const std::string& path) { return is_folder_attributes(get_attributes(path.c_str())); }

  // A member, so each test gets its own new folder.
  TempFolder temp;
};

// Copies each byte into one char16_t, which gives the right wide text only for ASCII.
std::u16string widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

TEST_F(FolderTest, CreatePathMakesEveryFolderAlongThePath) {
  struct Case {
    const char* path;
    bool parents_only;
    bool wide;
    bool makes_c;  // the last component a\b\c
  } cases[] = {
      {"a\\b\\c", false, false, true}, {"a\\b\\c", true, false, false}, {"a\\b\\", false, false, false},
      {"a\\b\\", true, false, false},  {"a\\b\\c", false, true, true},  {"a\\b\\c", true, true, false},
      {"a\\b\\", false, true, false},
  };
  for (const Case& c : cases) {
    // A new root for each case, so folders left by an earlier case cannot make a later one pass.
    TempFolder root;
    std::string path = root.file(c.path);
    std::u16string wide = widen(path);
    create_path(path.c_str(), c.wide ? wide.c_str() : nullptr, c.parents_only);
    std::string what =
        std::string(c.path) + (c.parents_only ? " parents only" : "") + (c.wide ? " wide" : "");
    EXPECT_TRUE(is_folder(root.file("a"))) << what;
    EXPECT_TRUE(is_folder(root.file("a\\b"))) << what;
    // c exists only when the path names it and parents_only is false; with parents_only the last
    // component is left out.
    EXPECT_EQ(file_exists(root.file("a\\b\\c").c_str()), c.makes_c) << what;
  }
}

TEST_F(FolderTest, CreatePathSplitsOnlyAtBackslashes) {
  // "/" is no split point here; the system alone decides what it means.
  create_path(temp.file("x/y\\z").c_str(), nullptr, true);
  EXPECT_FALSE(file_exists(temp.file("x\\y\\z").c_str()));
  EXPECT_FALSE(file_exists(temp.file("x/y\\z").c_str()));
}

TEST_F(FolderTest, CreatePathWithWideNamesOutsideAscii) {
  std::u16string wide = widen(temp.path()) + u"\\d\u00e9j\u00e0\\vu";
  char narrow[platform::kPathSize];
  // The narrow form is made from the wide one, and the pair is then used both to create the
  // folders and to check them.
  ASSERT_TRUE(platform::wide_to_ansi(wide.c_str(), narrow, sizeof(narrow)));
  create_path(narrow, wide.c_str(), false);
  EXPECT_TRUE(is_folder_attributes(get_attributes(narrow, wide.c_str())));
}

TEST_F(FolderTest, CreateFolderClassifiesFailures) {
  make_file(temp.file("plain.txt"), "x");
  struct Case {
    std::string name;
    int result;
  } cases[] = {
      {temp.file("new"), 0},
      {temp.file("new"), 1},             // exists now
      {temp.file("plain.txt"), 1},       // a file of that name
      {temp.file("missing\\child"), 2},  // parent missing
  };
  // The cases run in order: the second "new" returns 1 only because the first one made it.
  for (const Case& c : cases) EXPECT_EQ(create_folder(c.name.c_str(), nullptr, 0), c.result) << c.name;
  EXPECT_TRUE(is_folder(temp.file("new")));
}

TEST_F(FolderTest, ScanListsEntriesWithWidePathsOnlyWhereNeeded) {
  make_file(temp.file("plain.txt"), "12345");
  std::u16string cafe = widen(temp.file("")) + u"caf\u00e9.txt";
  char cafe_narrow[platform::kPathSize];
  ASSERT_TRUE(platform::wide_to_ansi(cafe.c_str(), cafe_narrow, sizeof(cafe_narrow)));
  make_file(cafe_narrow, "ab", cafe.c_str());
  ASSERT_EQ(create_folder(temp.file("sub").c_str(), nullptr, 0), 0);

  FolderScan scan;
  scan.set_mask(temp.file("*").c_str());
  FoundEntry entry;
  std::map<std::string, FoundEntry> found;
  while (scan.next_entry(&entry)) found[entry.path] = entry;
  // After the loop, entry.error shows whether the scan stopped at its end or on a failure.
  EXPECT_FALSE(entry.error);
  // Three entries for two files and a folder, so the scan gives none for the folder itself or its
  // parent.
  ASSERT_EQ(found.size(), 3u);

  const FoundEntry& plain = found.at(temp.file("plain.txt"));
  // An empty wide_path means the narrow path alone names the entry; only the accented name gets
  // one.
  EXPECT_EQ(plain.wide_path[0], 0);
  EXPECT_EQ(plain.size, 5u);
  EXPECT_FALSE(plain.is_folder);
  EXPECT_EQ(plain.dos_time, plain.mtime.to_dos_time());
  EXPECT_NE(plain.raw_times[2], 0u);

  const FoundEntry& accented = found.at(cafe_narrow);
  EXPECT_EQ(std::u16string(accented.wide_path), cafe);
  EXPECT_EQ(accented.size, 2u);

  const FoundEntry& sub = found.at(temp.file("sub"));
  EXPECT_TRUE(sub.is_folder);
  EXPECT_EQ(sub.wide_path[0], 0);

  // Masks match as on Windows: "?" is one character, letters in any case.
  struct Case {
    const char* mask;
    size_t count;
  } masks[] = {{"P*.TXT", 1}, {"*.txt", 2}, {"caf?.txt", 1}, {"*.*", 3}, {"su?", 1}, {"s?", 0}};
  for (const Case& c : masks) {
    FolderScan masked;
    masked.set_mask(temp.file(c.mask).c_str());
    size_t count = 0;
    while (masked.next_entry(&entry)) count++;
    EXPECT_EQ(count, c.count) << c.mask;
    EXPECT_FALSE(entry.error) << c.mask;
  }
}

TEST_F(FolderTest, ScanOfNothingIsNoError) {
  struct Case {
    const char* mask;
  } cases[] = {{"*.none"}, {"missing\\*"}, {""}};
  for (const Case& c : cases) {
    FolderScan scan;
    // An empty mask is passed as it is, not joined to the temp folder.
    scan.set_mask(c.mask[0] ? temp.file(c.mask).c_str() : "");
    FoundEntry entry;
    EXPECT_FALSE(scan.next_entry(&entry)) << c.mask;
    EXPECT_FALSE(entry.error) << c.mask;
  }
}

TEST_F(FolderTest, FindEntryLooksUpOneName) {
  make_file(temp.file("one.txt"), "abc");
  FoundEntry entry;
  ASSERT_TRUE(find_entry(temp.file("one.txt").c_str(), nullptr, &entry));
  EXPECT_EQ(std::string(entry.path), temp.file("one.txt"));
  EXPECT_EQ(entry.size, 3u);

  std::u16string wide = widen(temp.file("one.txt"));
  ASSERT_TRUE(find_entry("", wide.c_str(), &entry));
  EXPECT_EQ(entry.size, 3u);

  for (const char* pattern : {"*", "one.tx?", "o*.txt"}) {
    // error is set first, so the check shows that find_entry clears it when it turns a pattern
    // down.
    entry.error = true;
    EXPECT_FALSE(find_entry(temp.file(pattern).c_str(), nullptr, &entry)) << pattern;
    EXPECT_FALSE(entry.error) << pattern;
  }
  EXPECT_FALSE(find_entry(temp.file("missing.txt").c_str(), nullptr, &entry));
  EXPECT_FALSE(entry.error);
}

TEST_F(FolderTest, AttributesByName) {
  std::string path = temp.file("ro.txt");
  make_file(path, "x");
  uint32_t plain = get_attributes(path.c_str());
  ASSERT_NE(plain, kNoAttributes);
  // A new file has neither of the bits in 0x11.
  EXPECT_EQ(plain & 0x11u, 0u);

  ASSERT_TRUE(set_attributes(path.c_str(), nullptr, 0x1));
  EXPECT_EQ(get_attributes(path.c_str()) & 0x11u, 0x1u);
  ASSERT_TRUE(clear_attributes(path.c_str()));
  EXPECT_EQ(get_attributes(path.c_str()) & 0x1u, 0u);

  // Cleared, the file can be replaced again.
  DiskFile f;
  EXPECT_TRUE(f.create(path.c_str()));
  EXPECT_TRUE(f.close());

  EXPECT_TRUE(is_folder(temp.path()));
  EXPECT_EQ(get_attributes(temp.file("missing").c_str()), kNoAttributes);
  EXPECT_FALSE(file_exists(temp.file("missing").c_str()));
  // kNoAttributes must not read as a folder, or a missing name would pass as one.
  EXPECT_FALSE(is_folder_attributes(kNoAttributes));
  EXPECT_TRUE(delete_file(path.c_str()));
  EXPECT_FALSE(delete_file(path.c_str()));
}

TEST_F(FolderTest, TimesSetOnFilesAndFoldersReadBackThroughFindEntry) {
  LocalTime when;
  when.year = 2010;
  when.month = 5;
  when.day = 6;
  when.hour = 7;
  when.minute = 8;
  // An even second, since a DOS time keeps seconds in steps of two and the check against
  // to_dos_time needs an exact round trip.
  when.second = 10;
  std::string file = temp.file("timed.txt");
  {
    DiskFile f;
    ASSERT_TRUE(f.create(file.c_str()));
    ASSERT_TRUE(f.write("x", 1));
    f.set_times(&when);
    ASSERT_TRUE(f.close());
  }
  {
    // A time that names no date (DOS 0: month and day 0) changes nothing.
    LocalTime no_date;
    no_date.from_dos_time(0);
    DiskFile f;
    ASSERT_TRUE(f.open(file.c_str(), nullptr, true));
    // If this call changed anything, the loop below would no longer find when on the file.
    f.set_times(&no_date, &no_date, &no_date);
    ASSERT_TRUE(f.close());
  }
  std::string folder = temp.file("timed");
  ASSERT_EQ(create_folder(folder.c_str(), nullptr, 0), 0);
  // The folder gets attributes 0x11 before its times are set, and the times must still take.
  ASSERT_TRUE(set_attributes(folder.c_str(), nullptr, 0x11));
  set_folder_times(folder.c_str(), &when);

  for (const std::string& name : {file, folder}) {
    FoundEntry entry;
    ASSERT_TRUE(find_entry(name.c_str(), nullptr, &entry)) << name;
    EXPECT_TRUE(equal(entry.mtime, when))
        << name << " " << entry.mtime.year << "-" << entry.mtime.month << "-" << entry.mtime.day << " "
        << entry.mtime.hour << ":" << entry.mtime.minute << ":" << entry.mtime.second;
    EXPECT_EQ(entry.dos_time, when.to_dos_time()) << name;
  }
  EXPECT_TRUE(is_folder(folder));
}

TEST_F(FolderTest, FullPathIsAbsolute) {
  char out[platform::kPathSize];
  full_path("some-file.txt", out);
  std::string result = out;
  EXPECT_NE(result, "some-file.txt");
  ASSERT_GT(result.size(), std::string("some-file.txt").size());
  // 13 is the length of some-file.txt, so the result must end with the name as given.
  EXPECT_EQ(result.substr(result.size() - 13), "some-file.txt");

  full_path(temp.file("x\\..\\y.txt").c_str(), out);
  char direct[platform::kPathSize];
  full_path(temp.file("y.txt").c_str(), direct);
  EXPECT_STREQ(out, direct);
}

}  // namespace
