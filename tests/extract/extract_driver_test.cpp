// Whole installations of module-shaped files, from the archive in the module
// to the files on disk.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "platform/resources.h"
#include "runtime/file_operations.h"
#include "runtime/folder_scan.h"
#include "runtime/message_ids.h"
#include "shell/install_archive.h"
#include "tests/extract/archive_fixture.h"
#include "tests/support/temp_folder.h"
#include "platform/files.h"
#include "tools/jaxpack/aes_encrypt.h"
#include "tools/jaxpack/unicode_name_packer.h"

namespace {
using namespace fixture;

class Extraction : public testing::Test {
 protected:
  void SetUp() override {
    reset_test_hooks();
    test_answers() = TestAnswers{};
  }
  void TearDown() override { test_answers() = TestAnswers{}; }

  // Installs archive from a module in the temp folder into its "out".
  int install(const std::vector<uint8_t>& archive) {
    write_module(module(), archive);
    return run_in(dest().string(), [&] { install_archive(module().c_str()); });
  }
  std::string module() const { return tmp.path() + "/setup.exe"; }
  fs::path dest() const { return fs::path(tmp.path()) / "out"; }

  TempFolder tmp;
};

TEST_F(Extraction, FoldersFilesEmptyFilesAndUnicodeNames) {
  const std::string big(200000, 'x');
  const int code = install(build_archive({
      {u"app", "", true},
      {u"app\\bin", "", true},
      {u"app\\bin\\tool.dat", big},
      {u"app\\empty.txt", ""},
      {u"app\\r\u00e9sum\u00e9 \u65e5\u672c.txt", "unicode"},
      {u"readme.txt", "hello"},
  }));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(tree(dest()), (std::vector<std::string>{"app/", "app/bin/", "app/bin/tool.dat", "app/empty.txt",
                                                    "app/r\u00e9sum\u00e9 \u65e5\u672c.txt", "readme.txt"}));
  EXPECT_EQ(read_file(dest() / "app" / "bin" / "tool.dat"), big);
  EXPECT_EQ(read_file(dest() / "app" / "empty.txt"), "");
  EXPECT_EQ(read_file(dest() / fs::path(u"app/r\u00e9sum\u00e9 \u65e5\u672c.txt")), "unicode");
  EXPECT_TRUE(reported_messages().empty());
}

// Archived names are outside input: whatever they say, the file lands inside
// the destination.
TEST_F(Extraction, HostileNamesLandInsideTheDestination) {
  const struct {
    const char* archived;
    const char* lands_as;
  } cases[] = {
      {"..\\evil1", "evil1"},
      {"..\\..\\..\\evil2", "evil2"},
      {"C:\\x3", "x3"},
      {"/abs4", "abs4"},
      {"a/../../b5", "b5"},
      {"\\\\server\\share\\s6", "s6"},
      {"d\\..\\..\\..\\e7", "e7"},
      {"f/./g8", "f/g8"},
      {"h\\..\\i9", "i9"},
  };
  RawArchive archive;
  for (const auto& c : cases) archive.add_file(c.archived, c.archived);
  archive.finish();
  EXPECT_EQ(install(archive.bytes), 0);
  for (const auto& c : cases) EXPECT_EQ(read_file(dest() / c.lands_as), c.archived) << c.archived;
  // Nothing beside the destination but the module itself.
  std::vector<std::string> outside;
  for (auto& e : fs::directory_iterator(tmp.path())) outside.push_back(e.path().filename().string());
  std::sort(outside.begin(), outside.end());
  EXPECT_EQ(outside, (std::vector<std::string>{"out", "setup.exe"}));
}

// A name of which nothing safe remains is not created anywhere; the run
// goes on with the next file and ends as for a file that could not be made.
TEST_F(Extraction, NameWithNothingSafeLeftIsRefused) {
  RawArchive archive;
  archive.add_file("..", "x");
  archive.add_file("a\\..", "y");
#ifdef _WIN32
  archive.add_file("sub\\con.txt", "the console, not a file");
#endif
  archive.add_file("ok.txt", "z");
  archive.finish();
  EXPECT_EQ(install(archive.bytes), kExitCreate);
  EXPECT_TRUE(has_message(kMsgCannotCreate));
  EXPECT_EQ(tree(dest()), std::vector<std::string>{"ok.txt"});
}

TEST_F(Extraction, ReadOnlyAttributeAndTimesAreRestored) {
  // 2019-07-15 10:20:31: an odd second needs the extra second of the
  // extended time.
  const ArchiveTime when{(39u << 25) | (7u << 21) | (15u << 16) | (10u << 11) | (20u << 5) | 15u, true,
                         1234567};
  const int code = install(build_archive({
      {u"folder", "", true, kAttributeFolder, when},
      {u"empty folder", "", true, kAttributeFolder, when},
      {u"folder\\locked.txt", "read me only", false, kAttributeArchive | 0x01, when},
      {u"plain.txt", "p", false, kAttributeArchive, when},
  }));
  EXPECT_EQ(code, 0);
  const std::string locked = (dest() / "folder" / "locked.txt").string();
  EXPECT_TRUE(get_attributes(locked.c_str()) & 0x01);
  EXPECT_FALSE(get_attributes((dest() / "plain.txt").string().c_str()) & 0x01);
  // (A folder that files go into afterwards gets the time of its last change.)
  for (const char* name : {"folder/locked.txt", "plain.txt", "empty folder"}) {
    FoundEntry entry{};
    ASSERT_TRUE(find_entry((dest() / name).string().c_str(), nullptr, &entry)) << name;
    EXPECT_EQ(entry.mtime.year, 2019u) << name;
    EXPECT_EQ(entry.mtime.month, 7u);
    EXPECT_EQ(entry.mtime.day, 15u);
    EXPECT_EQ(entry.mtime.hour, 10u);
    EXPECT_EQ(entry.mtime.minute, 20u);
    EXPECT_EQ(entry.mtime.second, 31u) << name;
  }
}

TEST_F(Extraction, DamagedDataIsReportedAndItsFileDeleted) {
  RawArchive archive;
  jaxpack::DataBlockFields damaged = archive.file_fields("damaged.bin", "original data");
  archive.add(damaged, "0riginal data");
  archive.add_file("good.txt", "good");
  archive.finish();
  EXPECT_EQ(install(archive.bytes), kExitCrc);
  EXPECT_TRUE(has_message(kMsgCrcFailed, "damaged.bin"));
  EXPECT_EQ(tree(dest()), std::vector<std::string>{"good.txt"});
}

// A packed size that takes the next block beyond the end of the module,
// as far as positions no seek can reach: the installation ends with the
// reader's message and code, never with a silent fatal error.
TEST_F(Extraction, NextBlockBeyondTheModuleEndsWithAMessage) {
  const struct {
    uint64_t packed_size;
    int message;
    int code;
  } cases[] = {
      {1ull << 40, kMsgUnexpectedEnd, kExitWarning},
      {0x7FFFFFFFFFFF0000ull, kMsgUnexpectedEnd, kExitWarning},
      {0x7FFFFFFFFFFFFFFFull, kMsgHeaderCorrupt, kExitCrc},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.packed_size);
    reset_test_hooks();
    fs::remove_all(dest());
    RawArchive archive;
    archive.add_file("first.txt", "first");
    jaxpack::DataBlockFields big = archive.file_fields("big.bin", "abc");
    big.packed_size = c.packed_size;
    big.force_large_sizes = true;
    archive.add(big, "abc");
    archive.add_file("after.txt", "after");
    archive.finish();
    EXPECT_EQ(install(archive.bytes), c.code);
    EXPECT_TRUE(has_message(c.message));
    EXPECT_EQ(read_file(dest() / "first.txt"), "first");
    EXPECT_FALSE(fs::exists(dest() / "after.txt"));
  }
}

TEST_F(Extraction, ArchiveWithoutFilesEndsWithCodeOne) {
  RawArchive archive;
  archive.finish();
  EXPECT_EQ(install(archive.bytes), kExitWarning);
  EXPECT_TRUE(has_message(kMsgNothingExtracted));
  EXPECT_TRUE(tree(dest()).empty());
}

TEST_F(Extraction, ModuleWithoutArchiveEndsWithCodeOne) {
  EXPECT_EQ(install({}), kExitWarning);
  EXPECT_TRUE(has_message(kMsgNothingExtracted));
}

TEST_F(Extraction, MissingModuleCannotBeOpened) {
  const int code = run_in(dest().string(), [&] { install_archive((tmp.path() + "/absent.exe").c_str()); });
  EXPECT_EQ(code, kExitOpen);
  EXPECT_TRUE(has_message(kMsgCannotOpen));
}

// The replace question: without anyone to ask the existing file stays; the
// "all" answer replaces it, read-only or not.
TEST_F(Extraction, ExistingFilesAreKeptUnlessReplacing) {
  for (const char answer : {'N', 'Y'}) {
    SCOPED_TRACE(answer);
    reset_test_hooks();
    clear_attributes((dest() / "old.txt").string().c_str());  // Windows removes no read-only file
    fs::remove_all(dest());
    fs::create_directories(dest());
    { std::ofstream(dest() / "old.txt") << "before"; }
    set_attributes((dest() / "old.txt").string().c_str(), nullptr, 0x01);
    static char g_answer;
    g_answer = answer;
    test_answers().ask_replace = [](char*, size_t, int64_t, uint32_t) { return g_answer; };
    EXPECT_EQ(install(build_archive({{u"old.txt", "after"}, {u"new.txt", "new"}})), 0);
    EXPECT_EQ(read_file(dest() / "old.txt"), answer == 'Y' ? "after" : "before");
    EXPECT_EQ(read_file(dest() / "new.txt"), "new");
  }
}

// Something the test does while the extraction writes its data.
std::function<void()> g_while_writing;

uint32_t call_while_writing(uint32_t count) {
  if (g_while_writing) std::exchange(g_while_writing, nullptr)();
  return count;
}

bool has_temporary_files(const fs::path& folder) {
  for (auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind(".jax", 0) == 0) return true;
  return false;
}

class Replacing : public Extraction {
 protected:
  void SetUp() override {
    Extraction::SetUp();
    test_answers().ask_replace = [](char*, size_t, int64_t, uint32_t) { return 'Y'; };
    platform::file_faults().write_limit = call_while_writing;
    fs::create_directories(dest());
    { std::ofstream(dest() / "old.txt") << "before"; }
  }
  void TearDown() override {
    platform::file_faults() = platform::FileFaults{};
    g_while_writing = nullptr;
    Extraction::TearDown();
  }
};

// A file is written without a name (where the system makes such files) or
// under a temporary name and replaces the old one only when it is complete
// and sound: while it is written, and when its data is damaged, cut short
// or cannot be written, the old file stays as it was and no partial file
// has its name.
TEST_F(Replacing, OldFileStaysUntilTheNewOneIsComplete) {
  const platform::FileHandle probe =
      platform::create_unnamed_file((dest() / "probe").string().c_str(), nullptr);
  const bool unnamed = probe.is_open();
  if (unnamed) platform::close_file(probe);
  std::string during;
  bool temporary = false;
  g_while_writing = [&] {
    during = read_file(dest() / "old.txt");
    temporary = has_temporary_files(dest());
  };
  EXPECT_EQ(install(build_archive({{u"old.txt", "after"}})), 0);
  EXPECT_EQ(during, "before");
  EXPECT_EQ(temporary, !unnamed);
  EXPECT_EQ(read_file(dest() / "old.txt"), "after");
  EXPECT_EQ(tree(dest()), std::vector<std::string>{"old.txt"});
}

TEST_F(Replacing, FailedFileLeavesTheOldOneAndNoTemporaryFile) {
  const std::string data(1000, 'd');
  struct Case {
    const char* what;
    uint64_t unpacked_size;  // as the header says
    std::string stored;      // the data in the archive
    bool write_fails;
    int code;
  } cases[] = {
      {"damaged data", data.size(), "D" + data.substr(1), false, kExitCrc},
      // The data ends early and its CRC is that of the shorter data: the
      // output, given its full size beforehand, is not sound either.
      {"data cut short", 1000000, data, false, kExitCrc},
      {"write error", data.size(), data, true, kExitWrite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_test_hooks();
    RawArchive archive;
    jaxpack::DataBlockFields f = archive.file_fields("old.txt", data);
    f.unpacked_size = c.unpacked_size;
    f.packed_size = c.stored.size();
    archive.add(f, c.stored);
    jaxpack::DataBlockFields fresh = archive.file_fields("new.txt", data);
    fresh.unpacked_size = c.unpacked_size;
    fresh.packed_size = c.stored.size();
    archive.add(fresh, c.stored);
    archive.finish();
    if (c.write_fails) platform::file_faults().write_limit = [](uint32_t) { return 0u; };
    EXPECT_EQ(install(archive.bytes), c.code);
    platform::file_faults().write_limit = call_while_writing;
    if (!c.write_fails) {
      EXPECT_TRUE(has_message(kMsgCrcFailed, "old.txt"));
      EXPECT_TRUE(has_message(kMsgCrcFailed, "new.txt"));
    }
    const std::string old = read_file(dest() / "old.txt");
    EXPECT_TRUE(old == "before") << old.size() << " bytes";
    EXPECT_EQ(tree(dest()), std::vector<std::string>{"old.txt"});
  }
}

#ifndef _WIN32
// A link planted at the name while the file is written is replaced by the
// file when it is complete; the file it points to keeps its data and mode.
TEST_F(Replacing, LinkPlantedWhileWritingIsReplacedNotFollowed) {
  const fs::path outside = fs::path(tmp.path()) / "outside.txt";
  { std::ofstream(outside) << "outside"; }
  g_while_writing = [&] {
    fs::remove(dest() / "locked.txt");
    fs::create_symlink(outside, dest() / "locked.txt");
  };
  EXPECT_EQ(install(build_archive({{u"locked.txt", "inside", false, kAttributeArchive | 0x01}})), 0);
  EXPECT_FALSE(fs::is_symlink(fs::symlink_status(dest() / "locked.txt")));
  EXPECT_EQ(read_file(dest() / "locked.txt"), "inside");
  EXPECT_EQ(read_file(outside), "outside");
  EXPECT_NE(fs::status(outside).permissions() & fs::perms::owner_write, fs::perms::none);
}
#endif

// Links that were in the destination before the run are never followed: a
// link where a folder belongs is a folder that cannot be created (and gets
// no times), a link at a file's name is replaced by the file.
TEST_F(Replacing, LinksInTheDestinationAreNeverFollowed) {
  const ArchiveTime when{(39u << 25) | (7u << 21) | (15u << 16), false, 0};
  struct Case {
    const char* what;
    const char* link;    // in the destination
    const char* target;  // in the folder outside
    Entry entry;
    int code;
    bool link_stays;  // rather than being replaced by the entry's file
  } cases[] = {
      {"link as a folder of the path", "a", "folder", {u"a\\evil.txt", "evil"}, kExitCreate, true},
      {"link at the file's name", "f.txt", "target.txt", {u"f.txt", "inside"}, 0, false},
      {"dangling link at the file's name", "d.txt", "missing.txt", {u"d.txt", "inside"}, 0, false},
      {"link at a folder's name",
       "dir",
       "folder",
       {u"dir", "", true, kAttributeFolder, when},
       kExitCreate,
       true},
  };
  const fs::path outside = fs::path(tmp.path()) / "outside";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_test_hooks();
    fs::remove_all(outside);
    fs::create_directories(outside / "folder");
    { std::ofstream(outside / "target.txt") << "outside"; }
    // The folder entry's time (2019) is not the outside folder's (now).
    const auto folder_time = fs::last_write_time(outside / "folder");
    const fs::path link = dest() / c.link;
    std::error_code error;
    if (fs::path(c.target) == "folder")
      fs::create_directory_symlink(outside / c.target, link, error);
    else
      fs::create_symlink(outside / c.target, link, error);
    if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();

    EXPECT_EQ(install(build_archive({c.entry})), c.code);
    EXPECT_EQ(tree(outside), (std::vector<std::string>{"folder/", "target.txt"}));
    EXPECT_EQ(read_file(outside / "target.txt"), "outside");
    EXPECT_EQ(fs::last_write_time(outside / "folder"), folder_time);
    EXPECT_EQ(fs::is_symlink(fs::symlink_status(link)), c.link_stays);
    if (c.link_stays)
      EXPECT_TRUE(has_message(c.entry.folder ? kMsgCannotCreateFolder : kMsgCannotCreate));
    else
      EXPECT_EQ(read_file(link), c.entry.data);
    EXPECT_FALSE(has_temporary_files(dest()));
    fs::remove(link);
  }
}

TEST_F(Extraction, CancelledReplaceEndsTheRun) {
  fs::create_directories(dest());
  { std::ofstream(dest() / "old.txt") << "before"; }
  test_answers().ask_replace = [](char*, size_t, int64_t, uint32_t) { return 'C'; };
  EXPECT_EQ(install(build_archive({{u"old.txt", "after"}, {u"new.txt", "new"}})), kExitUserBreak);
  EXPECT_EQ(tree(dest()), std::vector<std::string>{"old.txt"});
}

// Blocks that name no file to extract: the module's own "__jax_" files, an
// older version of a file, a volume label, data of an unknown method; and an
// authenticity block, after which nothing more is extracted.
TEST_F(Extraction, BlocksThatAreNotExtracted) {
  RawArchive archive;
  archive.add_file("__jax_internal.txt", "i");
  jaxpack::DataBlockFields old = archive.file_fields("old.txt", "o");
  old.flags |= kFileOldVersion;
  archive.add(old, "o");
  jaxpack::DataBlockFields label = archive.file_fields("LABEL", "");
  label.attributes = 0x08;
  archive.add(label, "");
  jaxpack::DataBlockFields packed = archive.file_fields("packed.bin", "zz");
  packed.unpack_version = 20;
  packed.method = kMethodBest;
  archive.add(packed, "zz");
  archive.add_file("kept.txt", "k");
  jaxpack::DataBlockFields av;
  av.type = kBlockService;
  av.flags = kBlockHasData;
  av.name.bytes = bytes_of(kServiceAuthenticity);
  archive.add(av, "");
  archive.add_file("after.txt", "a");
  archive.finish();
  EXPECT_EQ(install(archive.bytes), kExitWarning);
  EXPECT_TRUE(has_message(kMsgUnknownMethod, "packed.bin"));
  EXPECT_EQ(tree(dest()), std::vector<std::string>{"kept.txt"});
}

// A stored file whose header does not know its size is copied until its
// data ends.
TEST_F(Extraction, StoredFileOfUnknownSize) {
  RawArchive archive;
  jaxpack::DataBlockFields f = archive.file_fields("stream.bin", "streamed bytes");
  f.unknown_unpacked_size = true;
  archive.add(f, "streamed bytes");
  archive.finish();
  EXPECT_EQ(install(archive.bytes), 0);
  EXPECT_EQ(read_file(dest() / "stream.bin"), "streamed bytes");
}

// A solid archive: a file the user keeps is still read through, so that the
// files after it come out right.
TEST_F(Extraction, SolidArchiveSkipsWithoutLosingItsPlace) {
  jaxpack::ArchiveOptions solid;
  solid.solid = true;
  fs::create_directories(dest());
  { std::ofstream(dest() / "b.txt") << "mine"; }
  EXPECT_EQ(install(build_archive({{u"a.txt", "aaa"}, {u"b.txt", "bbb"}, {u"c.txt", "ccc"}}, solid)), 0);
  EXPECT_EQ(read_file(dest() / "a.txt"), "aaa");
  EXPECT_EQ(read_file(dest() / "b.txt"), "mine");
  EXPECT_EQ(read_file(dest() / "c.txt"), "ccc");
}

// The per-file lines as the progress hook got them: the name, and whether
// the file was skipped.
std::vector<std::pair<std::string, bool>>& progress_lines() {
  static std::vector<std::pair<std::string, bool>> lines;
  return lines;
}

void record_progress() {
  progress_lines().clear();
  test_answers().report_file_progress = [](const char* name, bool skipping) {
    progress_lines().emplace_back(name, skipping);
    return true;
  };
}

using Lines = std::vector<std::pair<std::string, bool>>;

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// A name field that spells one name in its narrow part and another in its
// packed wide part.
jaxpack::NameField two_names(const std::string& narrow, const std::u16string& wide) {
  jaxpack::NameField field;
  field.unicode = true;
  field.bytes = bytes_of(narrow);
  field.bytes.push_back(0);
  const std::vector<uint8_t> packed = jaxpack::pack_unicode_name(wide, narrow);
  field.bytes.insert(field.bytes.end(), packed.begin(), packed.end());
  return field;
}

// A name that does not fit the 1024-character name buffers is refused as a
// file that cannot be created; no shorter name is made of it.
TEST_F(Extraction, NamesTooLongAreRefusedNotCut) {
  const std::string path = std::string(1000, 'd') + "\\config.txt";  // 1011 bytes
  RawArchive archive;
  archive.add_file(std::string(1100, 'n') + ".txt", "narrow");
  if (!kWindows) {
    // Code page 437 letters, two bytes each in UTF-8, the ANSI code page here.
    jaxpack::DataBlockFields oem = archive.file_fields(path, "oem");
    for (size_t i = 0; i < 20; i++) oem.name.bytes[i] = 0x81;
    archive.add(oem, "oem");
  }
  jaxpack::DataBlockFields packed = archive.file_fields("", "packed");
  packed.name = two_names("w", std::u16string(1100, u'w'));
  archive.add(packed, "packed");
  jaxpack::DataBlockFields utf8 = archive.file_fields("", "utf8");
  utf8.name.unicode = true;
  utf8.name.bytes = bytes_of(std::string(1100, 'u'));
  archive.add(utf8, "utf8");
  archive.add_file("ok.txt", "ok");
  archive.finish();
  record_progress();
  EXPECT_EQ(install(archive.bytes), kExitCreate);
  int refused = 0;
  for (const ReportedMessage& m : reported_messages()) refused += m.id == kMsgCannotCreate;
  EXPECT_EQ(refused, kWindows ? 3 : 4);
  EXPECT_EQ(progress_lines(), (Lines{{"ok.txt", false}}));
  EXPECT_EQ(tree(dest()), std::vector<std::string>{"ok.txt"});
}

#ifndef _WIN32
// A Unicode name that fits in UTF-16 but not in UTF-8 (three bytes for each
// of these letters): refused, and in a solid archive still decoded, so that
// the files after it come out right.
TEST_F(Extraction, NameTooLongInTheAnsiCodePageStillDecodesInASolidArchive) {
  jaxpack::ArchiveOptions solid;
  solid.solid = true;
  const std::string text(5000, 'q');
  // Components of 240 bytes, which a POSIX file system holds.
  const std::u16string part(80, u'\u65e5');
  const std::u16string cjk = part + u"\\" + part + u"\\" + part + u"\\" + part + u"\\" + part;
  const int code =
      install(build_archive({{u"a.txt", text}, {cjk, text + "long"}, {u"c.txt", text + "c"}}, solid));
  EXPECT_EQ(code, kExitCreate);
  EXPECT_TRUE(has_message(kMsgCannotCreate));
  EXPECT_EQ(tree(dest()), (std::vector<std::string>{"a.txt", "c.txt"}));
  EXPECT_EQ(read_file(dest() / "c.txt"), text + "c");
}
#endif

// The name shown, the name the masks select and the name created are one:
// where the archive stores a wide name, it is that one, whatever the narrow
// part says.
TEST_F(Extraction, OneNameIsShownSelectedAndCreated) {
  const struct {
    const char* narrow;
    std::u16string wide;
    const char* shown;  // and created; null: neither (not selected)
    bool created;
  } cases[] = {
      {"readme.txt", u"run\x01me.sh", "run\x01me.sh", !kWindows},  // Windows cannot hold \x01
      {"__jax_a.txt", u"setup.txt", "setup.txt", true},
      {"plain.txt", u"__jax_hidden.txt", nullptr, false},
      {"a\\..\\b.txt", u"sub\\c.txt", "sub\\c.txt", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.narrow);
    reset_test_hooks();
    fs::remove_all(dest());
    RawArchive archive;
    jaxpack::DataBlockFields f = archive.file_fields("", "data");
    f.name = two_names(c.narrow, c.wide);
    archive.add(f, "data");
    archive.finish();
    record_progress();
    install(archive.bytes);
    std::vector<std::string> created;
    std::string shown;
    if (c.shown) {
      shown = c.shown;
      if (c.created) {
        EXPECT_EQ(progress_lines(), (Lines{{shown, false}}));
        std::replace(shown.begin(), shown.end(), '\\', '/');
        created.push_back(shown);
        if (shown.find('/') != std::string::npos) created.insert(created.begin(), "sub/");
      } else {
        EXPECT_TRUE(has_message(kMsgCannotCreate, c.shown));
      }
    } else {
      EXPECT_TRUE(progress_lines().empty());
    }
    EXPECT_EQ(tree(dest()), created);
  }
}

// Blank and dot names: Windows ignores trailing dots and blanks (" " is no
// name, ".. " the parent folder); POSIX takes them as they stand. Either
// way the line shows what is created.
TEST_F(Extraction, BlankAndDotNamesAsThePlatformReadsThem) {
  RawArchive archive;
  archive.add_file(" ", "blank");
  archive.add_file(".. \\.. \\x", "dots");
  archive.finish();
  record_progress();
  const int code = install(archive.bytes);
  if (kWindows) {
    EXPECT_EQ(code, kExitCreate);
    EXPECT_TRUE(has_message(kMsgCannotCreate, " "));
    EXPECT_EQ(progress_lines(), (Lines{{"x", false}}));
    EXPECT_EQ(tree(dest()), std::vector<std::string>{"x"});
  } else {
    EXPECT_EQ(code, 0);
    EXPECT_EQ(progress_lines(), (Lines{{" ", false}, {".. \\.. \\x", false}}));
    EXPECT_EQ(tree(dest()), (std::vector<std::string>{" ", ".. /", ".. /.. /", ".. /.. /x"}));
    EXPECT_EQ(read_file(dest() / ".. " / ".. " / "x"), "dots");
  }
}

// The line for a file comes after the replace question and tells what
// happened: a kept file is skipped. A run that extracts nothing says so.
TEST_F(Extraction, KeptFilesAreReportedAsSkipped) {
  const struct {
    char answer;
    bool solid;
    Lines lines;
    int code;
  } cases[] = {
      {'N', false, {{"old.txt", true}}, kExitWarning},
      {'N', true, {{"old.txt", true}}, kExitWarning},
      {'Y', false, {{"old.txt", false}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.answer) + (c.solid ? " solid" : ""));
    reset_test_hooks();
    fs::remove_all(dest());
    fs::create_directories(dest());
    { std::ofstream(dest() / "old.txt") << "before"; }
    static char g_answer;
    g_answer = c.answer;
    test_answers().ask_replace = [](char*, size_t, int64_t, uint32_t) { return g_answer; };
    record_progress();
    jaxpack::ArchiveOptions options;
    options.solid = c.solid;
    EXPECT_EQ(install(build_archive({{u"old.txt", "after"}}, options)), c.code);
    EXPECT_EQ(progress_lines(), c.lines);
    EXPECT_EQ(has_message(kMsgNothingExtracted), c.code != 0);
  }
#ifndef _WIN32
  // (Windows test programs carry no string table; the module does.)
  char text[256];
  EXPECT_GT(platform::load_string(kMsgNothingExtracted, text, sizeof(text)), 0);
#endif
}

// Stored data encrypted with a password, as the archiver writes it.
std::vector<uint8_t> encrypted_archive(const char* password, uint8_t unpack_version,
                                       bool plain_first = false) {
  const std::string plain = "secret contents, more than one block of sixteen";
  std::string data = plain;
  data.resize((plain.size() + 15) / 16 * 16, '\0');
  const std::array<uint8_t, kSaltSize> salt{1, 2, 3, 4, 5, 6, 7, 8};
  AesEncryptor encryptor;
  derive_encryption_key(encryptor, salt.data(), password, unpack_version >= 36);
  cbc_encrypt(encryptor, reinterpret_cast<uint8_t*>(data.data()), static_cast<int32_t>(data.size()));
  RawArchive archive;
  if (plain_first) archive.add_file("plain.txt", "plain");
  jaxpack::DataBlockFields f = archive.file_fields("secret.txt", plain);
  f.flags |= kFileEncrypted;
  f.salt = salt;
  f.unpack_version = unpack_version;
  f.packed_size = data.size();
  archive.add(f, data);
  archive.finish();
  return archive.bytes;
}

TEST_F(Extraction, EncryptedFiles) {
  static const char* g_password;
  test_answers().ask_password = [](const char*, char* out, size_t size) {
    if (!g_password) return false;
    snprintf(out, size, "%s", g_password);
    return true;
  };
  for (uint8_t version : {29, 36}) {
    SCOPED_TRACE(version);
    reset_test_hooks();
    fs::remove_all(dest());
    g_password = "right";
    EXPECT_EQ(install(encrypted_archive("right", version)), 0);
    EXPECT_EQ(read_file(dest() / "secret.txt"), "secret contents, more than one block of sixteen");

    reset_test_hooks();
    fs::remove_all(dest());
    g_password = "wrong";
    EXPECT_EQ(install(encrypted_archive("right", version)), kExitCrc);
    EXPECT_TRUE(has_message(kMsgEncryptedCrcFailed, "secret.txt"));
    EXPECT_TRUE(tree(dest()).empty());

    // Nobody to ask: the file is refused, and the run does not end as a
    // success even when other files came out.
    reset_test_hooks();
    fs::remove_all(dest());
    g_password = nullptr;
    EXPECT_EQ(install(encrypted_archive("right", version, true)), kExitWarning);
    EXPECT_TRUE(has_message(kMsgWrongPassword, "secret.txt"));
    EXPECT_EQ(tree(dest()), std::vector<std::string>{"plain.txt"});

    // With nothing else in the archive, the run also says that nothing came out.
    reset_test_hooks();
    fs::remove_all(dest());
    EXPECT_EQ(install(encrypted_archive("right", version)), kExitWarning);
    EXPECT_TRUE(has_message(kMsgWrongPassword, "secret.txt"));
    EXPECT_TRUE(has_message(kMsgNothingExtracted));
  }
}

}  // namespace
