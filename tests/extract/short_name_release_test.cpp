// An existing file with a long name answers to its 8.3 short name on Windows
// too; an archived file of that short name must not be taken for it.
//
// NTFS stores a short name with the file and hands out a new one when the
// file is renamed; Wine stores none and derives it from the long name at each
// lookup, so there the file keeps answering to it after any move. Where the
// system keeps no short names (POSIX) the names never meet.
#include <gtest/gtest.h>

#include "extract/extract_hooks.h"
#include "extract/short_name_release.h"
#include "runtime/folder_scan.h"
#include "shell/install_archive.h"
#include "tests/extract/archive_fixture.h"
#include "tests/support/temp_folder.h"

namespace {
using namespace fixture;

constexpr const char* kLongName = "long name of a file.txt";

class ShortNameRelease : public testing::Test {
 protected:
  void SetUp() override {
    reset_test_hooks();
    test_answers() = TestAnswers{};
    extract_hooks() = ExtractHooks{};
    fresh_dest();
  }
  void TearDown() override {
    test_answers() = TestAnswers{};
    extract_hooks() = ExtractHooks{};
  }

  // An empty destination but for the long-named file.
  void fresh_dest() {
    fs::remove_all(dest());
    fs::create_directories(dest());
    std::ofstream(dest() / kLongName) << "unrelated";
  }
  fs::path dest() const { return fs::path(tmp.path()) / "out"; }
  std::string in_dest(const std::string& name) const { return (dest() / name).string(); }
  // The long-named file's short name; empty where the system keeps none.
  std::string short_name() const {
    FoundEntry entry{};
    EXPECT_TRUE(find_entry(in_dest(kLongName).c_str(), nullptr, &entry));
    return entry.short_name;
  }
  // The long-named file still answers to name.
  bool answers_to(const std::string& name) const {
    FoundEntry entry{};
    return find_entry(in_dest(name).c_str(), nullptr, &entry) &&
           fs::path(entry.path).filename().string() == kLongName;
  }

  TempFolder tmp;
};

// The file answering to its short name goes away and comes back with its data
// and its long name, and nothing else is left behind; the short name it comes
// back with is free of the requested one, unless it is derived from the long
// name (Wine).
TEST_F(ShortNameRelease, MovesTheFileOutOfTheWayAndBack) {
  const std::string name = short_name();
  if (name.empty()) GTEST_SKIP() << "the system keeps no short names";
  ASSERT_TRUE(answers_to(name)) << name;
  EXPECT_TRUE(free_short_name(in_dest(name).c_str(), nullptr));
  EXPECT_EQ(read_file(dest() / kLongName), "unrelated");
  EXPECT_EQ(tree(dest()), std::vector<std::string>{kLongName});
  if (short_name() != name) {
    EXPECT_FALSE(answers_to(name)) << short_name();
  }
}

// Nothing moves for a name that is no other file's short name.
TEST_F(ShortNameRelease, LeavesOtherNamesAlone) {
  for (const char* name : {kLongName, "LONG NAME OF A FILE.TXT", "missing.txt", "LONGNA~9.TXT"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(free_short_name(in_dest(name).c_str(), nullptr));
    EXPECT_EQ(tree(dest()), std::vector<std::string>{kLongName});
  }
}

// Whatever the answer to the replace question, the archived file is created
// under its own name and the long-named file keeps its data and its name.
TEST_F(ShortNameRelease, ArchivedFileNamedLikeAShortNameIsCreatedBesideTheLongFile) {
  std::string archived = short_name();
  if (archived.empty()) {
    archived = "LONGNA~1.TXT";  // the name Windows would give
  } else {
    // Where the short name follows the long one, no move can free it.
    ASSERT_TRUE(free_short_name(in_dest(archived).c_str(), nullptr));
    if (answers_to(archived))
      GTEST_SKIP() << "the short name " << archived << " is derived from the long name";
  }
  for (const char answer : {'N', 'Y'}) {
    SCOPED_TRACE(std::string(1, answer) + " " + archived);
    reset_test_hooks();
    fresh_dest();
    static char g_answer;
    g_answer = answer;
    test_answers().ask_replace = [](char*, size_t, int64_t, uint32_t) { return g_answer; };
    install_short_name_release();
    const std::string module = tmp.path() + "/setup.exe";
    write_module(module, build_archive({{std::u16string(archived.begin(), archived.end()), "archived"}}));
    EXPECT_EQ(run_in(dest().string(), [&] { install_archive(module.c_str()); }), 0);
    EXPECT_EQ(read_file(dest() / kLongName), "unrelated");
    EXPECT_EQ(read_file(dest() / archived), "archived");
    EXPECT_EQ(tree(dest()), (std::vector<std::string>{archived, kLongName}));
  }
}

}  // namespace
