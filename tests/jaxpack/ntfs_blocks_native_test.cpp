// jaxpack's "ACL" and "STM" blocks (-Tacl, -Tstream), read back with the
// module's own archive reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "archive/archive_comment.h"
#include "archive/archive_reader.h"
#include "archive/block_format.h"
#include "extract/sfx_options.h"
#include "tests/jaxpack/cli_harness.h"

namespace {
using jaxpack_test::JaxpackRun;

// One block as read back: a file block fills only name, and a service block also fills sub_data
// and its data after unpacking.
struct ReadBlock {
  std::string name;
  std::string sub_data;  // service blocks
  std::string data;      // service blocks, unpacked
};

class NtfsBlocks : public JaxpackRun {
 protected:
  void SetUp() override {
    JaxpackRun::SetUp();
    write("f.txt", "file");
    write("g.txt", "other file");
    write("sd.bin", std::string("\x01\x00\x04\x80\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20));
    write("content.txt", "stream content");
    write("empty.txt", "");
  }

  // Opens out.jax and reads headers until read_header returns 0 or the end block comes. Every
  // other block gets an entry, even one of another type with an empty name, so the tests' block
  // counts include it.
  std::vector<ReadBlock> read_blocks(const char* password = "") {
    SfxOptions options;
    // snprintf copies at most the buffer size less one and always ends the text, so an overlong
    // password is cut short.
    std::snprintf(options.password, sizeof options.password, "%s", password);
    ArchiveReader reader(options.password);
    std::vector<ReadBlock> blocks;
    EXPECT_TRUE(reader.open_archive((dir_ / "out.jax").c_str()));
    while (reader.read_header() != 0 && reader.block_type != kBlockEnd) {
      ReadBlock block;
      if (reader.block_type == kBlockFile) block.name = reader.file_block.name;
      if (reader.block_type == kBlockService) {
        block.name = reader.service_block.name;
        block.sub_data.assign(reader.service_sub_data.text(), reader.service_sub_data.length());
        ByteBuffer data;
        // A failed unpack is reported with the block's name, but the block is still kept with
        // whatever data holds.
        EXPECT_TRUE(unpack_service_data(reader, &data)) << block.name;
        block.data.assign(data.text(), data.length());
      }
      blocks.push_back(block);
      // Must come before the next read_header, which reads from where the reader stands.
      reader.seek_to_next_block();
    }
    return blocks;
  }
};

// Each service block must follow the file named before its switch. The loop runs once without
// encryption and once with -hp, where reading the headers needs the password.
TEST_F(NtfsBlocks, StoredAfterTheirFileWhereTheyStand) {
  // The stream name from the command line, stored with a zero byte after each of its six
  // characters, so 12 bytes.
  const std::string name_field(":\0e\0x\0t\0r\0a\0", 12);
  // The two input bytes after the colon become one two-byte unit here, so sub_data is 4 bytes.
  const std::string accented(":\0\xE9\0", 4);
  for (const std::string& encryption : {std::string(""), std::string("-hpsecret")}) {
    SCOPED_TRACE(encryption);
    ASSERT_EQ(
        run("a " + encryption +
            " out.jax f.txt -Tacl:sd.bin -Tstream::extra=content.txt g.txt -Tstream::\xC3\xA9=empty.txt"),
        0)
        << output_;
    const std::vector<ReadBlock> blocks = read_blocks(encryption.empty() ? "" : "secret");
    // Two files, one ACL and two STM blocks; the end block is not counted because read_blocks
    // stops there.
    ASSERT_EQ(blocks.size(), 5u);
    EXPECT_EQ(blocks[0].name, "f.txt");
    EXPECT_EQ(blocks[1].name, "ACL");
    EXPECT_EQ(blocks[1].data, std::string("\x01\x00\x04\x80\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20));
    EXPECT_EQ(blocks[2].name, "STM");
    EXPECT_EQ(blocks[2].sub_data, name_field);
    EXPECT_EQ(blocks[2].data, "stream content");
    EXPECT_EQ(blocks[3].name, "g.txt");
    EXPECT_EQ(blocks[4].name, "STM");
    EXPECT_EQ(blocks[4].sub_data, accented);
    // An empty stream file still gets its own block, with empty data.
    EXPECT_EQ(blocks[4].data, "");
    EXPECT_EQ(run("t " + (encryption.empty() ? std::string() : "-psecret") + " out.jax"), 0) << output_;
  }
}

// Switch syntax errors exit 2 and unreadable files exit 1. In every case the message is printed
// and no out.jax is left behind.
TEST_F(NtfsBlocks, BadSwitches) {
  const struct {
    const char* arguments;
    int code;
    const char* message;
  } cases[] = {
      {"a out.jax f.txt -Tacl:", 2, "unknown switch -Tacl:"},
      {"a out.jax f.txt -Tstream::s", 2, "-Tstream needs <name>=<file>"},
      {"a out.jax f.txt -Tstream:=content.txt", 2, "-Tstream needs <name>=<file>"},
      {"a out.jax f.txt -Tstream::s=", 2, "-Tstream needs <name>=<file>"},
      {"a -psecret out.jax f.txt -Tstream::s=content.txt", 2, "would store the stream unencrypted"},
      {"a out.jax f.txt -Tacl:missing.bin", 1, "cannot read missing.bin"},
      {"a out.jax f.txt -Tstream::s=missing.txt", 1, "cannot read missing.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.arguments), c.code) << c.arguments << "\n" << output_;
    EXPECT_TRUE(printed(c.message)) << c.arguments << "\n" << output_;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.jax")) << c.arguments;
  }
  EXPECT_EQ(run("--help-test"), 0);
  EXPECT_TRUE(printed("-Tstream:<name>=<file>")) << output_;
}

}  // namespace
