// The reader and the comment against archives written by the jaxpack
// program: packed, encrypted and installer forms as the archiver makes them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "archive/archive_comment.h"
#include "archive/archive_reader.h"
#include "runtime/exit_status.h"
#include "runtime/heap_memory.h"
#include "runtime/message_ids.h"
#include "tests/archive/archive_fixture.h"
#include "tests/support/module_stand_in.h"

namespace {
namespace fs = std::filesystem;

// Runs the external archiver in a fresh temporary folder and reads its output back; SetUp gives
// each test a small tree (a six-byte text and a 100,000-byte file under app) and a script file
// whose exact bytes every test expects back as the archive comment.
class ReaderOnJaxpack : public testing::Test {
 protected:
  void SetUp() override {
    fixture::reset_archive_hooks();
    write("app/readme.txt", "hello\n");
    write("app/big.dat", std::string(100000, 'x'));
    write("script.txt", ";Title=Demo\nSetup=app\\readme.txt\n");
  }

  void write(const std::string& relative, const std::string& content) {
    fs::create_directories((fs::path(folder.path()) / relative).parent_path());
    // Binary mode keeps "\n" as one byte, which the exact comment comparisons below rely on.
    std::ofstream(fs::path(folder.path()) / relative, std::ios::binary) << content;
  }

  // The folder path is quoted but the arguments are pasted as they are; output is discarded, and
  // the result is the archiver's exit code, or -1 when it did not exit normally.
  int run(const std::string& arguments) {
    const std::string command =
        "cd '" + folder.path() + "' && '" JAXPACK_PATH "' " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Collects only file names, each followed by ';' so that a find matches a whole name; it stops
  // on the end block or when read_header returns 0, leaving block_type for the caller to check.
  std::string names(ArchiveReader& reader) {
    std::string out;
    while (reader.read_header() != 0 && reader.block_type != kBlockEnd) {
      if (reader.block_type == kBlockFile) out += std::string(reader.file_block.name) + ";";
      reader.seek_to_next_block();
    }
    return out;
  }

  TempFolder folder;
};

struct Variant {
  const char* switches;
  const char* password;  // of the headers, for the reader
};

TEST_F(ReaderOnJaxpack, CommentAndBlocksInEveryForm) {
  const Variant variants[] = {
      {"-m0", ""},
      {"-m3", ""},
      {"-m5 -s -cu", ""},
      {"-m0 -hpsecret", "secret"},
      {"-m3 -hpsecret -ev29", "secret"},
      {"-m1 -hpsecret -Tzerotail", "secret"},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.switches);
    fixture::reset_archive_hooks();
    // Removing the last variant's output makes each pass start with no archive at that path.
    fs::remove(fs::path(folder.path()) / "out.jax");
    ASSERT_EQ(run(std::string("a ") + v.switches + " -zscript.txt out.jax app"), 0);
    char password[kArchivePasswordSize] = {};
    std::strcpy(password, v.password);
    ArchiveReader reader(password);
    ASSERT_TRUE(reader.open_archive(folder.file("out.jax").c_str()));
    EXPECT_TRUE(reader.has_comment);
    ByteBuffer text;
    WideBuffer wide;
    ASSERT_TRUE(get_comment(reader, text, &wide));
    EXPECT_EQ(std::string(text.text(), text.length()), ";Title=Demo\nSetup=app\\readme.txt\n");
    // The comment is ASCII, so the wide form has exactly one unit per byte.
    EXPECT_EQ(wide.length(), text.length());
    const std::string walked = names(reader);
    // Names come back with backslash separators although the tree was written with '/'.
    EXPECT_NE(walked.find("app\\readme.txt;"), std::string::npos) << walked;
    EXPECT_NE(walked.find("app\\big.dat;"), std::string::npos) << walked;
    EXPECT_EQ(reader.block_type, kBlockEnd);
    EXPECT_TRUE(reported_messages().empty());
    EXPECT_EQ(exit_status().code, 0);
  }
}

TEST_F(ReaderOnJaxpack, WrongHeaderPassword) {
  ASSERT_EQ(run("a -hpright -zscript.txt out.jax app"), 0);
  char password[kArchivePasswordSize] = {};
  std::strcpy(password, "wrong");
  ArchiveReader reader(password);
  // The open fails and leaves the file closed, reporting an encrypted CRC failure with the CRC
  // exit code.
  reader.open_archive(folder.file("out.jax").c_str());
  EXPECT_FALSE(reader.is_open());
  EXPECT_TRUE(fixture::has_message(kMsgEncryptedCrcFailed));
  EXPECT_EQ(exit_status().code, kExitCrc);
}

TEST_F(ReaderOnJaxpack, InstallerComment) {
  write("module.bin", jax_test::module_stand_in(70000, 'M'));
  ASSERT_EQ(run("a -m2 -zscript.txt -sfxmodule.bin setup.exe app"), 0);
  char* text = nullptr;
  int32_t length = 0;
  // The comment comes back as a pointer and a length, and the caller frees the buffer with
  // mem_free.
  ASSERT_TRUE(read_sfx_comment(folder.file("setup.exe").c_str(), &text, &length));
  EXPECT_EQ(std::string(text, static_cast<size_t>(length)), ";Title=Demo\nSetup=app\\readme.txt\n");
  mem_free(text);
}

TEST_F(ReaderOnJaxpack, TestBlocksOfTheArchiver) {
  // The archiver's -T switches add blocks the reader has to get past: the walk still reaches the
  // large file and the end block, and the damage costs only a header-corrupt message and the
  // warning exit code.
  ASSERT_EQ(run("a -Tunknown -Tav -Tbadheadercrc out.jax app"), 0);
  ArchiveReader reader;
  ASSERT_TRUE(reader.open_archive(folder.file("out.jax").c_str()));
  const std::string walked = names(reader);
  EXPECT_NE(walked.find("app\\big.dat;"), std::string::npos) << walked;
  EXPECT_EQ(reader.block_type, kBlockEnd);
  EXPECT_TRUE(fixture::has_message(kMsgHeaderCorrupt));
  EXPECT_EQ(exit_status().code, kExitWarning);
}

}  // namespace
