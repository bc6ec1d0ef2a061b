// Whole installations of module-shaped files, from the archive in the module
// to the files on disk.
#include <gtest/gtest.h>

#include "archive/archive_hooks.h"
#include "extract/extract_prompts.h"
#include "runtime/file_operations.h"
#include "runtime/folder_scan.h"
#include "runtime/message_ids.h"
#include "shell/install_archive.h"
#include "tests/extract/archive_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/jaxpack/aes_encrypt.h"

namespace {
using namespace fixture;

class Extraction : public testing::Test {
 protected:
  void SetUp() override {
    reset_test_hooks();
    extract_prompts() = ExtractPrompts{};
    archive_hooks() = ArchiveHooks{};
  }
  void TearDown() override {
    extract_prompts() = ExtractPrompts{};
    archive_hooks() = ArchiveHooks{};
  }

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
      {"..\\evil1", "evil1"},        {"..\\..\\..\\evil2", "evil2"}, {"C:\\x3", "x3"},
      {"/abs4", "abs4"},             {"a/../../b5", "b5"},           {"\\\\server\\share\\s6", "s6"},
      {"d\\..\\..\\..\\e7", "e7"},   {"f/./g8", "f/g8"},             {"h\\..\\i9", "i9"},
  };
  RawArchive archive;
  for (const auto& c : cases) archive.add_file(c.archived, c.archived);
  archive.finish();
  EXPECT_EQ(install(archive.bytes), 0);
  for (const auto& c : cases)
    EXPECT_EQ(read_file(dest() / c.lands_as), c.archived) << c.archived;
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
    extract_prompts().ask_replace = [](char*, size_t, int64_t, uint32_t) { return g_answer; };
    EXPECT_EQ(install(build_archive({{u"old.txt", "after"}, {u"new.txt", "new"}})), 0);
    EXPECT_EQ(read_file(dest() / "old.txt"), answer == 'Y' ? "after" : "before");
    EXPECT_EQ(read_file(dest() / "new.txt"), "new");
  }
}

TEST_F(Extraction, CancelledReplaceEndsTheRun) {
  fs::create_directories(dest());
  { std::ofstream(dest() / "old.txt") << "before"; }
  extract_prompts().ask_replace = [](char*, size_t, int64_t, uint32_t) { return 'C'; };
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

// Stored data encrypted with a password, as the archiver writes it.
std::vector<uint8_t> encrypted_archive(const char* password, uint8_t unpack_version, bool plain_first = false) {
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
  extract_prompts().ask_password = [](const char*, char* out, size_t size) {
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
  }
}

}  // namespace
