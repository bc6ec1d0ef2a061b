/*
 * Tests for reading an archive's comment: read_sfx_comment finds the archive behind a module and
 * hands back a heap copy that the caller frees with mem_free, while get_comment and
 * unpack_service_data work on an ArchiveReader that is already open. Each test builds its archive
 * with the fixture, writes it to setup.exe in a temp folder, and checks the text together with the
 * reported messages and the exit status. The cases cover absent and empty comments, UTF-16
 * comments, CRC and method failures, encrypted comment data, and claimed sizes that run past the
 * data.
 */
#include "archive/archive_comment.h"

#include <gtest/gtest.h>

#include <cstring>

#include "archive/archive_reader.h"
#include "runtime/exit_status.h"
#include "runtime/heap_memory.h"
#include "runtime/message_ids.h"
#include "tests/archive/archive_fixture.h"

using fixture::Archive;
using fixture::bytes_of;
using fixture::has_message;

namespace {

// The message id that DataCrcErrorGivesNoComment expects after the comment data fails its CRC
// check.
constexpr int kMsgServiceDataCrcFailed = 1137;

class ArchiveCommentTest : public ::testing::Test {
 protected:
  // Clears the hooks, test answers and cancel check before each test, so messages and exit codes
  // left by an earlier test cannot satisfy a later test's checks.
  void SetUp() override { fixture::reset_archive_hooks(); }
  // Every call writes to the same setup.exe, so a later call replaces the archive from an earlier
  // one.
  std::string put(const std::vector<uint8_t>& bytes) {
    return fixture::write_file(folder, "setup.exe", bytes);
  }
  TempFolder folder;
};

TEST_F(ArchiveCommentTest, SfxCommentBehindAModule) {
  // 3000 bytes of module come before the archive, so the reader has to search past them for the
  // signature.
  std::vector<uint8_t> bytes(3000, 'M');
  const Archive a = fixture::simple_archive(";Setup=run.exe\nTitle=Hi");
  bytes.insert(bytes.end(), a.bytes.begin(), a.bytes.end());
  char* text = nullptr;
  int32_t length = -1;
  ASSERT_TRUE(read_sfx_comment(put(bytes).c_str(), &text, &length));
  ASSERT_NE(text, nullptr);
  // ";Setup=run.exe" is 14 characters, the newline 1 and "Title=Hi" 8, giving 23; the next line
  // checks the terminator that follows them.
  EXPECT_EQ(length, 23);
  EXPECT_EQ(text[length], 0);
  EXPECT_STREQ(text, ";Setup=run.exe\nTitle=Hi");
  mem_free(text);
}

TEST_F(ArchiveCommentTest, SfxCommentWithoutArchive) {
  // A non-null value set in advance, so the test proves that a failure resets the pointer to
  // nullptr rather than leaving it untouched.
  char* text = reinterpret_cast<char*>(1);
  int32_t length = -1;
  EXPECT_FALSE(read_sfx_comment(put(bytes_of("MZ only a module")).c_str(), &text, &length));
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_TRUE(has_message(kMsgUnknownFormat));
}

// No comment flag, no "CMT" before the files, and an empty "CMT" all read
// as no comment, without a message.
TEST_F(ArchiveCommentTest, NoComment) {
  Archive none = fixture::simple_archive("");
  Archive late;
  // The comment comes after a file block, and the reader does not take a comment from that
  // position.
  late.signature().main().file("f", bytes_of("x")).comment(bytes_of("late")).end();
  Archive empty;
  empty.signature().main().comment({}).end();
  for (const Archive* a : {&none, &late, &empty}) {
    char* text = nullptr;
    int32_t length = 0;
    EXPECT_FALSE(read_sfx_comment(put(a->bytes).c_str(), &text, &length));
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(length, 0);
  }
  EXPECT_TRUE(reported_messages().empty());
}

TEST_F(ArchiveCommentTest, KeepsTheFilePosition) {
  ArchiveReader reader;
  ASSERT_TRUE(reader.open_archive(put(fixture::simple_archive("abc").bytes).c_str()));
  // The position is recorded so the test can check that get_comment restores it, and that the next
  // header read is the CMT block.
  const int64_t before = reader.tell();
  ByteBuffer text;
  WideBuffer wide;
  ASSERT_TRUE(get_comment(reader, text, &wide));
  EXPECT_EQ(std::string(text.text(), text.length()), "abc");
  EXPECT_EQ(std::u16string(wide.data(), wide.length()), u"abc");
  EXPECT_EQ(wide[wide.length()], 0);
  EXPECT_EQ(reader.tell(), before);
  ASSERT_NE(reader.read_header(), 0u);
  EXPECT_STREQ(reader.service_block.name, "CMT");
}

// Seven bytes make three whole UTF-16 units, and the last byte, 0x41, is dropped.
TEST_F(ArchiveCommentTest, Utf16CommentDropsAnOddByte) {
  // "Hé" as UTF-16LE plus one stray byte.
  const std::vector<uint8_t> units = {'H', 0, 0xE9, 0, 'i', 0, 0x41};
  Archive a;
  a.signature().main().comment(units, true).end();
  ArchiveReader reader;
  ASSERT_TRUE(reader.open_archive(put(a.bytes).c_str()));
  ByteBuffer text;
  WideBuffer wide;
  ASSERT_TRUE(get_comment(reader, text, &wide));
  EXPECT_EQ(std::u16string(wide.data(), wide.length()), u"H\u00e9i");
  // The ANSI form: one character per unit at least, and the ASCII ones as
  // they are, whatever the code page.
  const std::string ansi(text.text(), text.length());
  // é may map to one or more bytes depending on the code page, so only the length floor and the
  // ASCII ends are checked.
  ASSERT_GE(ansi.size(), 3u);
  EXPECT_EQ(ansi.front(), 'H');
  EXPECT_EQ(ansi.back(), 'i');
}

TEST_F(ArchiveCommentTest, DataCrcErrorGivesNoComment) {
  Archive a;
  a.signature().main();
  // The header's size and CRC are computed over "good", and the block carries "evil" of the same
  // length, so only the data CRC check can catch the swap.
  std::vector<uint8_t> header = Archive::data_header(kBlockService, "CMT", bytes_of("good"));
  a.block(header, bytes_of("evil")).end();  // the header's CRC is of "good"
  ArchiveReader reader;
  ASSERT_TRUE(reader.open_archive(put(a.bytes).c_str()));
  ByteBuffer text;
  EXPECT_FALSE(get_comment(reader, text));
  EXPECT_EQ(text.length(), 0);
  EXPECT_TRUE(has_message(kMsgServiceDataCrcFailed));
  EXPECT_EQ(exit_status().code, kExitCrc);
}

// A data size claimed beyond the data that is there: no bytes that did not
// come from the archive may appear in the comment.
TEST_F(ArchiveCommentTest, ClaimedSizeBeyondTheData) {
  // The header claims 100000 unpacked bytes but packs only 3; the result must stay at "abc" with
  // nothing appended beyond it.
  jaxpack::DataBlockFields fields;
  fields.type = kBlockService;
  fields.name.bytes = bytes_of("CMT");
  fields.packed_size = 3;
  fields.unpacked_size = 100000;
  fields.data_crc = fixture::crc_of(bytes_of("abc"));
  Archive a;
  a.signature().main().block(jaxpack::write_data_block(fields), bytes_of("abc")).end();
  ArchiveReader reader;
  ASSERT_TRUE(reader.open_archive(put(a.bytes).c_str()));
  ByteBuffer text;
  ASSERT_TRUE(get_comment(reader, text));
  EXPECT_EQ(std::string(text.text(), text.length()), "abc");
}

TEST_F(ArchiveCommentTest, HeaderCrcAndMethodChecks) {
  Archive a;
  a.signature().main().comment(bytes_of("text")).end();
  ArchiveReader reader;
  ASSERT_TRUE(reader.open_archive(put(a.bytes).c_str()));
  ASSERT_NE(reader.search_service_block("CMT"), 0u);
  const int64_t data_at = reader.tell();
  ByteBuffer out;

  reader.computed_header_crc ^= 1;
  EXPECT_FALSE(unpack_service_data(reader, &out));
  EXPECT_TRUE(has_message(kMsgCommentCrcFailed));
  EXPECT_EQ(exit_status().code, kExitCrc);
  reader.computed_header_crc ^= 1;

  // Reset here because the method case that follows expects exit code 0, and the CRC case above
  // has just set kExitCrc.
  reset_test_hooks();
  // With an unsupported method value the call fails with message 1136 and leaves the exit code
  // alone.
  reader.service_block.method = 0x36;
  EXPECT_FALSE(unpack_service_data(reader, &out));
  EXPECT_TRUE(has_message(1136));
  EXPECT_EQ(exit_status().code, 0);
  reader.service_block.method = kMethodStored;

  // With the encrypted flag set and no password, the call fails without reporting any message.
  reader.service_block.head.flags |= kFileEncrypted;  // and no password known
  reported_messages().clear();
  EXPECT_FALSE(unpack_service_data(reader, &out));
  EXPECT_TRUE(reported_messages().empty());
  reader.service_block.head.flags &= ~kFileEncrypted;

  // None of the three failed calls moved the reader, so the last call reads the data from where
  // the search left it.
  EXPECT_EQ(reader.tell(), data_at);
  ASSERT_TRUE(unpack_service_data(reader, &out));
  EXPECT_EQ(std::string(out.text(), out.length()), "text");
}

TEST_F(ArchiveCommentTest, EncryptedCommentData) {
  // Stored comment data encrypted with the archive password.
  const std::vector<uint8_t> plain = bytes_of("a secret script");
  std::vector<uint8_t> data = plain;
  // "a secret script" is 15 bytes, padded with zeros to one 16-byte cipher block; packed size 16,
  // unpacked size 15, and the CRC covers only the 15 plain bytes.
  data.resize(16, 0);
  const uint8_t salt[8] = {9, 8, 7, 6, 5, 4, 3, 2};
  AesEncryptor encryptor;
  derive_encryption_key(encryptor, salt, "pw", false);
  cbc_encrypt(encryptor, data.data(), 16);
  jaxpack::DataBlockFields fields;
  fields.type = kBlockService;
  fields.flags = kFileEncrypted;
  fields.name.bytes = bytes_of("CMT");
  fields.packed_size = 16;
  fields.unpacked_size = plain.size();
  fields.data_crc = fixture::crc_of(plain);
  fields.salt.emplace();
  std::memcpy(fields.salt->data(), salt, 8);
  Archive a;
  a.signature().main().block(jaxpack::write_data_block(fields), data).end();
  const std::string name = put(a.bytes);
  {
    // Without a password, get_comment fails and leaves the exit code at 0.
    ArchiveReader reader;  // no password: no comment, no prompt, no code
    ASSERT_TRUE(reader.open_archive(name.c_str()));
    ByteBuffer text;
    EXPECT_FALSE(get_comment(reader, text));
    EXPECT_EQ(exit_status().code, 0);
  }
  char password[kArchivePasswordSize] = {};
  std::strcpy(password, "pw");
  ArchiveReader reader(password);
  ASSERT_TRUE(reader.open_archive(name.c_str()));
  ByteBuffer text;
  ASSERT_TRUE(get_comment(reader, text));
  EXPECT_EQ(std::string(text.text(), text.length()), "a secret script");
}

}  // namespace
