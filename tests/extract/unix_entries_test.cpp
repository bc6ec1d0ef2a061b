// Entries of an archive made on Unix: their modes, and links that are made
// only where they stay inside the destination. On Windows the same entries
// are plain files and folders, a link's file holding its target.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <string>
#include <vector>

#include "platform/files.h"
#include "runtime/message_ids.h"
#include "shell/install_archive.h"
#include "tests/extract/archive_fixture.h"
#include "tests/support/temp_folder.h"

namespace {
using namespace fixture;

constexpr uint32_t kLink = 0120777;
constexpr uint32_t kFolder = 0040755;
constexpr uint32_t kFile = 0100644;

Entry link(const char16_t* name, const char* target) { return {name, target, false, kLink}; }
Entry folder(const char16_t* name) { return {name, "", true, kFolder}; }
Entry file(const char16_t* name, const char* data, uint32_t mode = kFile) {
  return {name, data, false, mode};
}

class UnixEntries : public testing::Test {
 protected:
  void SetUp() override {
    reset_test_hooks();
    test_answers() = TestAnswers{};
  }
  void TearDown() override { test_answers() = TestAnswers{}; }

  static jaxpack::ArchiveOptions unix_archive(bool solid) {
    jaxpack::ArchiveOptions options;
    options.host_system = kHostUnix;
    options.solid = solid;
    return options;
  }
  int install(const std::vector<Entry>& entries, bool solid = false) {
    fs::remove_all(dest());
    write_module(module(), build_archive(entries, unix_archive(solid)));
    return run_in(dest().string(), [&] { install_archive(module().c_str()); });
  }
  std::string module() const { return tmp.path() + "/setup.exe"; }
  fs::path dest() const { return fs::path(tmp.path()) / "out"; }

  TempFolder tmp;
};

// Every link of the table is made where its target, resolved from the
// link's own folder, provably stays inside the destination, and refused
// (with a message and exit code 1) otherwise.
TEST_F(UnixEntries, LinksAreMadeOnlyWhereTheyStayInside) {
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    std::vector<const char*> made;     // links that exist afterwards
    std::vector<const char*> refused;  // links that do not
    int code;
  };
  const Case cases[] = {
      {"relative, inside",
       {file(u"lib\\libfoo.so.1", "lib"), link(u"lib\\libfoo.so", "libfoo.so.1"), link(u"lib\\up", "../top"),
        link(u"lib\\dot", "./libfoo.so.1")},
       {"lib/libfoo.so", "lib/up", "lib/dot"},
       {},
       0},
      {"relative, escaping",
       {link(u"esc", "../outside"), link(u"a\\deep", "../../outside"), link(u"a\\in", "../a/../..")},
       {},
       {"esc", "a/deep", "a/in"},
       kExitWarning},
      {"absolute",
       {link(u"abs", "/etc/passwd"), link(u"a\\abs", "/tmp")},
       {},
       {"abs", "a/abs"},
       kExitWarning},
      {"no target, one with a backslash, one longer than any name",
       {link(u"empty", ""), link(u"back", "..\\x"), {u"long", std::string(3000, 'a'), false, kLink}},
       {},
       {"empty", "back", "long"},
       kExitWarning},
      {"chain through a link the archive made",
       {folder(u"sub"), link(u"sub\\up", ".."), link(u"evil", "sub/up/.."), link(u"fine", "sub/up/sub"),
        link(u"top", "sub"), link(u"through", "top/../.."), link(u"back", "top/../sub")},
       {"sub/up", "fine", "top", "back"},
       {"evil", "through"},
       kExitWarning},
      {"chain through a name made only later",
       {link(u"early", "later/../.."), link(u"ahead", "later/x"), link(u"later", ".")},
       {"ahead", "later"},
       {"early"},
       kExitWarning},
      {"a link to itself, and a path through it",
       {link(u"self", "self"), link(u"loop", "self/x")},
       {"self"},
       {"loop"},
       kExitWarning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_test_hooks();
    EXPECT_EQ(install(c.entries), platform::kHasUnixEntries ? c.code : 0);
    for (const char* name : c.made) {
      const fs::path path = dest() / name;
      EXPECT_EQ(fs::is_symlink(fs::symlink_status(path)), platform::kHasUnixEntries) << name;
    }
    for (const char* name : c.refused) {
      const fs::path path = dest() / name;
      // Refused links leave nothing; on Windows every link is a file.
      EXPECT_EQ(fs::exists(fs::symlink_status(path)), !platform::kHasUnixEntries) << name;
      std::string shown = name;
      for (char& ch : shown)
        if (ch == '/') ch = '\\';
      if (platform::kHasUnixEntries) {
        EXPECT_TRUE(has_message(kMsgUnsafeLink, shown)) << name;
      }
    }
    if (!platform::kHasUnixEntries) {
      for (const Entry& e : c.entries) {
        if (e.attributes == kLink) {
          EXPECT_EQ(read_file(dest() / fs::path(e.name)), e.data);
        }
      }
    }
    EXPECT_FALSE(fs::exists(dest() / ".." / "outside"));
  }
}

#ifndef _WIN32
// A file written "through" a link the archive made to a folder is refused
// (links on a path are never followed); the link replaces an old file of
// its name, never writes through an old link, and a solid archive decodes
// on past a refused link.
TEST_F(UnixEntries, LinksNeverCarryWrites) {
  EXPECT_EQ(install({folder(u"real"), link(u"alias", "real"), file(u"alias\\file.txt", "through")}),
            kExitCreate);
  EXPECT_FALSE(fs::exists(dest() / "real" / "file.txt"));
  EXPECT_TRUE(has_message(kMsgCannotCreate));

  reset_test_hooks();
  const fs::path outside = fs::path(tmp.path()) / "outside.txt";
  { std::ofstream(outside) << "outside"; }
  write_module(module(),
               build_archive({link(u"name", "target"), file(u"after.txt", "after")}, unix_archive(true)));
  fs::remove_all(dest());
  fs::create_directories(dest());
  fs::create_symlink(outside, dest() / "name");
  test_answers().ask_replace = [](char*, size_t, int64_t, uint32_t) { return 'Y'; };
  EXPECT_EQ(run_in(dest().string(), [&] { install_archive(module().c_str()); }), 0);
  EXPECT_EQ(read_file(outside), "outside");
  EXPECT_EQ(fs::read_symlink(dest() / "name"), "target");
  EXPECT_EQ(read_file(dest() / "after.txt"), "after");
  EXPECT_EQ(tree(dest()), (std::vector<std::string>{"after.txt", "name"}));

  reset_test_hooks();
  EXPECT_EQ(install({link(u"gone", "/etc"), file(u"after.txt", "after")}, true), kExitWarning);
  EXPECT_EQ(read_file(dest() / "after.txt"), "after");
}

// Permission bits come back less the umask, never set-user-id, set-group-id
// or sticky; a folder keeps its owner's access so that its files fit in.
TEST_F(UnixEntries, ModesAreRestoredLessTheUmask) {
  const mode_t old_mask = umask(027);
  const struct {
    const char16_t* name;
    uint32_t mode;
    unsigned expected;
  } cases[] = {
      {u"run.sh", 0100755, 0750}, {u"suid", 0104755, 0750},    {u"sgid", 0102775, 0750},
      {u"plain", 0100644, 0640},  {u"private", 0100600, 0600}, {u"readonly", 0100444, 0440},
      {u"sticky", 0041777, 0750}, {u"locked", 0040500, 0700},
  };
  std::vector<Entry> entries;
  for (const auto& c : cases) {
    if ((c.mode & kUnixTypeMask) == kUnixTypeFolder)
      entries.push_back({c.name, "", true, c.mode});
    else
      entries.push_back({c.name, "x", false, c.mode});
  }
  entries.push_back(file(u"locked\\inside.txt", "fits"));
  const int code = install(entries);
  umask(old_mask);
  EXPECT_EQ(code, 0);
  for (const auto& c : cases) {
    const fs::path path = dest() / fs::path(c.name);
    EXPECT_EQ(static_cast<unsigned>(fs::status(path).permissions()), c.expected) << path;
  }
  EXPECT_EQ(read_file(dest() / "locked" / "inside.txt"), "fits");
}
#endif
}  // namespace
