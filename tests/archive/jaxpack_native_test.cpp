// Runs the jaxpack program and reads what it wrote with the block parsers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "crypt/crc32.h"
#include "tests/archive/block_walk.h"
#include "tests/jaxpack/cli_harness.h"
#include "tests/support/module_stand_in.h"

namespace {
namespace fs = std::filesystem;

// The jaxpack test harness: a scratch folder per test, and run() with the
// exit code of the program.
class Jaxpack : public jaxpack_test::JaxpackRun {};

uint32_t crc_of(const std::vector<uint8_t>& data) {
  return ~crc32_update(0xFFFFFFFF, data.data(), static_cast<uint32_t>(data.size()));
}

TEST_F(Jaxpack, InstallerHoldsModuleCommentFoldersAndFiles) {
  write("module.bin", jax_test::module_stand_in(1000, 'M'));
  write("script.txt", "Title=Demo\nSilent=1\n");
  write("app/readme.txt", "hello\n");
  write("app/bin/tool.dat", std::string(70000, 'x'));
  write("app/empty", "");
  write("app/\xCE\xA9mega.txt", "omega");
  ASSERT_EQ(run("a -m0 -s -zscript.txt -sfxmodule.bin setup.exe app"), 0);

  const std::vector<uint8_t> bytes = read("setup.exe");
  ASSERT_GT(bytes.size(), 1000u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 1000), jax_test::module_stand_in(1000, 'M'));
  EXPECT_EQ(find_signature(bytes), 1000u);

  std::vector<WalkedBlock> blocks;
  ASSERT_TRUE(walk_blocks(bytes, blocks));
  for (const WalkedBlock& block : blocks) EXPECT_TRUE(block.crc_ok) << block.position;
  ASSERT_EQ(blocks.size(), 9u);
  EXPECT_EQ(blocks[0].head.type, kBlockMain);
  EXPECT_TRUE(blocks[0].main.head.flags & kMainSolid);

  const WalkedBlock& comment = blocks[1];
  ASSERT_EQ(comment.head.type, kBlockService);
  EXPECT_TRUE(comment.service.is_named(kServiceComment));
  EXPECT_EQ(std::string(comment.data.begin(), comment.data.end()), "Title=Demo\nSilent=1\n");
  EXPECT_EQ(comment.service.data_crc, crc_of(comment.data));
  EXPECT_EQ(comment.service.method, kMethodStored);

  // Folders first, then their contents in name order.
  const char* names[] = {"app",        "app\\bin",        "app\\bin\\tool.dat",
                         "app\\empty", "app\\readme.txt", "app\\_mega.txt"};
  for (int i = 0; i < 6; i++) {
    const FileBlock& file = blocks[2 + i].file;
    EXPECT_EQ(blocks[2 + i].head.type, kBlockFile);
    EXPECT_STREQ(file.name, names[i]);
    EXPECT_EQ(file.data_crc, crc_of(blocks[2 + i].data)) << names[i];
    EXPECT_EQ(file.packed_size, blocks[2 + i].data.size()) << names[i];
    EXPECT_NE(file.mtime.dos_time, 0u) << names[i];
  }
  EXPECT_TRUE(blocks[2].file.is_folder());
  EXPECT_TRUE(blocks[3].file.is_folder());
  EXPECT_FALSE(blocks[4].file.is_folder());
  EXPECT_EQ(blocks[4].data.size(), 70000u);
  EXPECT_FALSE(blocks[4].file.has(kFileSolid));  // the first file starts the stream
  EXPECT_TRUE(blocks[5].file.has(kFileSolid));
  EXPECT_EQ(blocks[5].data.size(), 0u);
  EXPECT_EQ(std::string(blocks[6].data.begin(), blocks[6].data.end()), "hello\n");
  EXPECT_TRUE(blocks[7].file.has_wide_name());
  EXPECT_EQ(std::u16string(blocks[7].file.wide_name), u"app\\\u03A9mega.txt");
  EXPECT_EQ(blocks[8].head.type, kBlockEnd);
}

TEST_F(Jaxpack, Utf8NamesAndEncryptionVersion) {
  write("\xE4\xB8\xAD/\xE6\x96\x87.txt", "cjk");
  ASSERT_EQ(run("a -utf8 -ev29 out.jax \xE4\xB8\xAD"), 0);
  std::vector<WalkedBlock> blocks;
  ASSERT_TRUE(walk_blocks(read("out.jax"), blocks));
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[0].main.encryption_version, 29);
  EXPECT_EQ(std::u16string(blocks[2].file.wide_name), u"\u4E2D\\\u6587.txt");
  EXPECT_EQ(blocks[2].file.name_size, 11);  // UTF-8 only, no narrow part
}

// A tree of ASCII names whose times are whole even seconds: every header
// is the fixed fields and the name, with neither a Unicode name nor an
// extended time, which would repeat what those already say. An odd second
// or a fraction of a second still gets its extended time.
TEST_F(Jaxpack, AsciiTreeOfWholeSecondsHasBareHeaders) {
  const struct {
    const char* path;
    long seconds;
    long nanoseconds;
    size_t extended_bytes;  // flags word and fraction bytes
  } entries[] = {
      {"app/readme.txt", 1736000000, 0, 0}, {"app/sub/b.txt", 1736000002, 0, 0},
      {"app/odd.txt", 1736000001, 0, 2},    {"app/half.txt", 1736000000, 500000000, 2 + 3},
      {"app/sub", 1736000004, 0, 0},        {"app", 1736000006, 0, 0},
  };
  for (const auto& e : entries) {
    if (std::string(e.path).find('.') != std::string::npos) write(e.path, e.path);
  }
  for (const auto& e : entries) {
    const timespec times[2] = {{e.seconds, e.nanoseconds}, {e.seconds, e.nanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir_ / e.path).c_str(), times, 0), 0) << e.path;
  }
  ASSERT_EQ(run("a -m0 out.jax app"), 0) << output_;
  const std::vector<uint8_t> bytes = read("out.jax");
  std::vector<WalkedBlock> blocks;
  ASSERT_TRUE(walk_blocks(bytes, blocks));
  ASSERT_EQ(blocks.size(), 2 + std::size(entries));
  size_t header_bytes = kSignatureSize;
  for (const WalkedBlock& block : blocks) {
    header_bytes += block.head.size;
    if (block.head.type != kBlockFile) continue;
    std::string name = block.file.name;
    for (char& c : name) c = c == '\\' ? '/' : c;
    SCOPED_TRACE(name);
    EXPECT_FALSE(block.file.has_wide_name());
    size_t extended = SIZE_MAX;
    for (const auto& e : entries) {
      if (name == e.path) extended = e.extended_bytes;
    }
    ASSERT_NE(extended, SIZE_MAX);
    EXPECT_EQ(block.file.has(kFileExtendedTime), extended > 0);
    EXPECT_EQ(block.head.size, 32 + block.file.name_size + extended);
  }
  // The summary counts the same header bytes.
  EXPECT_TRUE(printed(": headers " + std::to_string(header_bytes) + " B, ")) << output_;
}

TEST_F(Jaxpack, CommandLineErrors) {
  write("a.txt", "a");
  struct Case {
    const char* arguments;
    int code;
  };
  const Case cases[] = {
      {"--help", 0},
      {"", 2},
      {"x out.jax a.txt", 2},
      {"a out.jax", 2},
      {"a -m9 out.jax a.txt", 2},
      {"a -q out.jax a.txt", 2},
      {"a out.jax missing.txt", 1},
      {"a -zmissing.txt out.jax a.txt", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.arguments), c.code) << c.arguments;
    if (c.code != 0) {
      EXPECT_FALSE(fs::exists(dir_ / "out.jax")) << c.arguments;
    }
  }
}

}  // namespace
