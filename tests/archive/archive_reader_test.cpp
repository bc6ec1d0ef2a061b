/*
 * Exercises ArchiveReader on archives built in memory with the fixture's Archive builder and
 * written to a temporary folder. A test opens either through open_archive, which searches for the
 * signature, checks the main block and pre-scans for a comment, or through open followed by
 * is_archive or check_archive. The walk then alternates read_header and seek_to_next_block, or
 * uses search_block. The cases cover where the signature may lie after a module, damaged and
 * cut-short headers, next-block positions past the file, and encrypted headers with a right,
 * wrong, asked-for or absent password. Each test resets the archive hooks first and judges the
 * outcome by reported_messages() and exit_status() as well as by return values.
 */
#include "archive/archive_reader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "archive/block_format.h"
#include "runtime/exit_status.h"
#include "runtime/message_ids.h"
#include "tests/archive/archive_fixture.h"

using fixture::Archive;
using fixture::bytes_of;
using fixture::has_message;

namespace {

class ArchiveReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { fixture::reset_archive_hooks(); }
  std::string put(const std::vector<uint8_t>& bytes, const std::string& name = "a.jax") {
    return fixture::write_file(folder, name, bytes);
  }
  TempFolder folder;
};

// A module of the given size in front of an archive; the module's bytes
// are all the signature's first byte, so that the search meets many false
// starts.
std::vector<uint8_t> module_then(size_t module_size, const std::vector<uint8_t>& archive) {
  std::vector<uint8_t> bytes(module_size, kArchiveSignature[0]);
  bytes.insert(bytes.end(), archive.begin(), archive.end());
  return bytes;
}

struct SignatureCase {
  size_t offset;
  bool found;
};

class SignaturePositionTest : public ArchiveReaderTest,
                              public ::testing::WithParamInterface<SignatureCase> {};

// A signature found at offset n leaves sfx_offset at n and the read position just past the
// signature and main header, where the first block starts; a missed one leaves the reader closed
// with the unknown-format message.
TEST_P(SignaturePositionTest, SearchWindow) {
  const SignatureCase c = GetParam();
  ArchiveReader reader;
  const std::string name = put(module_then(c.offset, fixture::simple_archive().bytes));
  EXPECT_EQ(reader.open_archive(name.c_str()), c.found);
  if (c.found) {
    EXPECT_EQ(reader.sfx_offset, static_cast<int64_t>(c.offset));
    EXPECT_TRUE(reader.is_open());
    EXPECT_EQ(reader.tell(), static_cast<int64_t>(c.offset + kSignatureSize + kMainHeaderSize));
  } else {
    EXPECT_FALSE(reader.is_open());
    EXPECT_TRUE(has_message(kMsgUnknownFormat));
  }
}

// The search starts at position 7 and reads 524,272 bytes (more in sanitizer
// builds): a signature must lie wholly within positions 7 to 524,278.
constexpr size_t kLastPosition = static_cast<size_t>(kLastSignaturePosition);
// Offset 0 is an archive at the file's start; 1 and 6 put the signature between the start and the
// search's first position, and kLastPosition + 1 pushes its end past the bytes searched.
INSTANTIATE_TEST_SUITE_P(Offsets, SignaturePositionTest,
                         ::testing::Values(SignatureCase{0, true}, SignatureCase{1, false},
                                           SignatureCase{6, false}, SignatureCase{7, true},
                                           SignatureCase{100000, true}, SignatureCase{kLastPosition, true},
                                           SignatureCase{kLastPosition + 1, false}));

// The search stops at the first signature, at 50, and never looks at the second archive appended
// after it.
TEST_F(ArchiveReaderTest, FirstOfTwoSignaturesWins) {
  Archive first = fixture::simple_archive("first");
  Archive second = fixture::simple_archive("second");
  std::vector<uint8_t> bytes = module_then(50, first.bytes);
  bytes.insert(bytes.end(), second.bytes.begin(), second.bytes.end());
  ArchiveReader reader;
  ASSERT_TRUE(reader.open_archive(put(bytes).c_str()));
  EXPECT_EQ(reader.sfx_offset, 50);
}

TEST_F(ArchiveReaderTest, TooShortOrNoArchive) {
  // An empty file, a four-byte file and a short text are all rejected with the unknown-format
  // message while the exit code stays 0.
  for (const auto& bytes : {std::vector<uint8_t>{}, bytes_of("Jax!"), bytes_of("just some module")}) {
    ArchiveReader reader;
    EXPECT_FALSE(reader.open_archive(put(bytes).c_str()));
    EXPECT_TRUE(has_message(kMsgUnknownFormat));
    EXPECT_EQ(exit_status().code, 0);
  }
}

// open only opens the file; check_archive(true) then ends the run by throwing FatalExit with
// kExitFatal, after reporting the unknown format.
TEST_F(ArchiveReaderTest, CheckArchiveEndsTheRunOnANonArchive) {
  ArchiveReader reader;
  ASSERT_TRUE(reader.open(put(bytes_of("not an archive at all")).c_str()));
  try {
    reader.check_archive(true);
    FAIL() << "no fatal exit";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.code, kExitFatal);
  }
  EXPECT_TRUE(has_message(kMsgUnknownFormat));
}

TEST_F(ArchiveReaderTest, WalksEveryBlock) {
  ArchiveReader reader;
  ASSERT_TRUE(reader.open_archive(put(fixture::simple_archive().bytes).c_str()));
  EXPECT_TRUE(reader.has_comment);  // found by the pre-scan; no main flag
  EXPECT_EQ(reader.main_block.head.flags & kMainOldComment, 0);
  std::vector<std::string> seen;
  int64_t last = 0;
  while (reader.read_header() != 0) {
    // Block positions must rise strictly, so the walk neither stalls nor goes back.
    EXPECT_GT(reader.current_block_pos, last);
    last = reader.current_block_pos;
    if (reader.block_type == kBlockService) seen.push_back(std::string("S:") + reader.service_block.name);
    if (reader.block_type == kBlockFile) seen.push_back(std::string("F:") + reader.file_block.name);
    if (reader.block_type == kBlockEnd) {
      seen.push_back("E");
      break;
    }
    reader.seek_to_next_block();
  }
  // The CMT service block is met before both files, and the loop stops at the end block without
  // calling read_header again.
  EXPECT_EQ(seen, (std::vector<std::string>{"S:CMT", "F:one.txt", "F:two.txt", "E"}));
  EXPECT_TRUE(reported_messages().empty());
  EXPECT_EQ(exit_status().code, 0);
}

TEST_F(ArchiveReaderTest, SearchBlockSkipsToTypeAndStopsAtEnd) {
  ArchiveReader reader;
  ASSERT_TRUE(reader.open_archive(put(fixture::simple_archive().bytes).c_str()));
  // search_block steps over the CMT service block to the first file block and returns nonzero.
  ASSERT_NE(reader.search_block(kBlockFile), 0u);
  EXPECT_STREQ(reader.file_block.name, "one.txt");
  // Past one.txt no CMT block follows, so the search below runs to the end block, returns 0 and
  // leaves block_type at kBlockEnd.
  reader.seek_to_next_block();
  EXPECT_EQ(reader.search_service_block("CMT"), 0u);  // only before the files
  EXPECT_EQ(reader.block_type, kBlockEnd);
}

TEST_F(ArchiveReaderTest, DamagedMainBlock) {
  Archive a = fixture::simple_archive();
  a.bytes[kSignatureSize] ^= 0x55;  // the stored CRC
  // Bytes 0 and 1 of a header hold its CRC, which header_crc leaves out, so the fields stay
  // readable while the check fails.
  const std::string name = put(a.bytes);
  {
    ArchiveReader reader;
    // open_archive rejects a main block that fails its CRC, reporting both the corrupt header and
    // the unknown format.
    EXPECT_FALSE(reader.open_archive(name.c_str()));
    EXPECT_TRUE(has_message(kMsgArchiveHeaderCorrupt));
    EXPECT_TRUE(has_message(kMsgUnknownFormat));
  }
  // Cleared so that the second half's checks see only messages from open and is_archive.
  reported_messages().clear();
  ArchiveReader reader;
  ASSERT_TRUE(reader.open(name.c_str()));
  EXPECT_TRUE(reader.is_archive(true));  // the extraction goes on
  EXPECT_TRUE(has_message(kMsgArchiveHeaderCorrupt));
  EXPECT_FALSE(has_message(kMsgUnknownFormat));
  // The damaged main block does not stop the walk from reaching the first file.
  EXPECT_NE(reader.search_block(kBlockFile), 0u);
}

TEST_F(ArchiveReaderTest, NoMainBlockAfterSignature) {
  Archive a;
  a.signature().file("x", bytes_of("y")).end();
  ArchiveReader reader;
  ASSERT_TRUE(reader.open(put(a.bytes).c_str()));
  // A file block right after the signature, with no main block, is not taken as an archive.
  EXPECT_FALSE(reader.is_archive(true));
}

TEST_F(ArchiveReaderTest, EncryptionVersionAbove36) {
  Archive a;
  a.signature();
  jaxpack::MainBlockFields fields;
  fields.encryption_version = 37;
  // Version 37 is refused by open_archive with the warning exit code rather than a CRC or fatal
  // code.
  a.append(jaxpack::write_main_block(fields));
  a.end();
  ArchiveReader reader;
  EXPECT_FALSE(reader.open_archive(put(a.bytes).c_str()));
  EXPECT_EQ(exit_status().code, kExitWarning);
}

// Corrupt data-block headers: the block is still returned, renamed when it
// is a service block, and the walk goes on.
TEST_F(ArchiveReaderTest, DataBlockHeaderCrcMismatch) {
  struct Case {
    uint8_t type;
    const char* name;
    const char* read_name;
  };
  for (const Case c : {Case{kBlockFile, "f.txt", "f.txt"}, Case{kBlockService, "CMT", "CMT- ???"}}) {
    fixture::reset_archive_hooks();
    Archive a;
    a.signature().main();
    std::vector<uint8_t> header = Archive::data_header(c.type, c.name, bytes_of("data"));
    // Flipping the low byte of the stored CRC breaks only the check, not the fields.
    header[0] ^= 1;
    a.block(header, bytes_of("data")).file("after", {}).end();
    ArchiveReader reader;
    ASSERT_TRUE(reader.open_archive(put(a.bytes).c_str()));
    EXPECT_FALSE(reader.has_comment);  // a broken "CMT" is no comment
    ASSERT_NE(reader.read_header(), 0u);
    // The broken header is still handed back, with broken_header set, and costs only the warning
    // code.
    EXPECT_TRUE(reader.broken_header);
    EXPECT_EQ(exit_status().code, kExitWarning);
    const char* name = c.type == kBlockFile ? reader.file_block.name : reader.service_block.name;
    EXPECT_STREQ(name, c.read_name);
    // The comment pre-scan met the header first and said so as well.
    ASSERT_FALSE(reported_messages().empty());
    for (const auto& m : reported_messages()) {
      EXPECT_EQ(m.id, kMsgHeaderCorrupt);
      EXPECT_EQ(m.arg, c.read_name);
    }
    reader.seek_to_next_block();
    // The walk goes on to the next block as usual.
    ASSERT_NE(reader.read_header(), 0u);
    EXPECT_STREQ(reader.file_block.name, "after");
  }
}

// Headers that stop the walk: sizes below 7, blocks that do not advance,
// headers cut short by the end of the file, data beyond it.
TEST_F(ArchiveReaderTest, BrokenHeadersEndTheWalk) {
  const std::vector<uint8_t> file = Archive::data_header(kBlockFile, "f", bytes_of("abc"));
  struct Case {
    const char* what;
    std::vector<uint8_t> tail;
    int message;
    int code;
  };
  // The size field (bytes 5 and 6, little-endian) says 6, below the seven fixed bytes.
  std::vector<uint8_t> small = {0, 0, 0x74, 0, 0, 6, 0};
  // cut ends the file 20 bytes into the file header; six ends it before the seven fixed bytes are
  // complete.
  std::vector<uint8_t> cut(file.begin(), file.begin() + 20);
  std::vector<uint8_t> six(file.begin(), file.begin() + 6);
  // A file whose 64-bit packed size takes the next position past the
  // range of file positions.
  jaxpack::DataBlockFields huge;
  huge.name.bytes = bytes_of("h");
  huge.packed_size = 0xFFFFFFFFFFFFFFF0ull;
  huge.force_large_sizes = true;
  const std::vector<uint8_t> wrap = jaxpack::write_data_block(huge);
  std::vector<uint8_t> beyond = file;  // the 3 data bytes are missing
  const Case cases[] = {
      {"size below 7", small, kMsgHeaderCorrupt, kExitCrc},
      {"cut short", cut, kMsgHeaderCorrupt, kExitCrc},
      {"six bytes", six, kMsgHeaderCorrupt, kExitCrc},
  };
  // Each of these makes the first read_header return 0 with a header-corrupt message and the CRC
  // exit code.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fixture::reset_archive_hooks();
    Archive a;
    a.signature().main();
    a.append(c.tail);
    ArchiveReader reader;
    ASSERT_TRUE(reader.open_archive(put(a.bytes).c_str()));
    EXPECT_EQ(reader.read_header(), 0u);
    EXPECT_TRUE(has_message(c.message));
    EXPECT_EQ(exit_status().code, c.code);
  }
  {
    fixture::reset_archive_hooks();
    Archive a;
    a.signature().main();
    a.append(wrap);
    ArchiveReader reader;
    ASSERT_TRUE(reader.open_archive(put(a.bytes).c_str()));
    // A next position that would wrap past 2^64 is caught at the header itself, so this block is
    // never returned.
    EXPECT_EQ(reader.read_header(), 0u);
    EXPECT_TRUE(has_message(kMsgHeaderCorrupt));
    EXPECT_EQ(exit_status().code, kExitCrc);
  }
  {
    fixture::reset_archive_hooks();
    Archive a;
    a.signature().main();
    a.append(beyond);
    ArchiveReader reader;
    ASSERT_TRUE(reader.open_archive(put(a.bytes).c_str()));
    // The block whose data is missing is still returned; only the read after it fails, with
    // unexpected end and the warning code rather than the CRC code.
    ASSERT_NE(reader.read_header(), 0u);
    reader.seek_to_next_block();
    EXPECT_EQ(reader.read_header(), 0u);
    EXPECT_TRUE(has_message(kMsgUnexpectedEnd));
    EXPECT_EQ(exit_status().code, kExitWarning);
  }
}

// A packed size that takes the next block past the end of the file, up to
// positions the system cannot seek to: the walk ends with its message and
// code, never with a silent seek failure; the block itself is still given.
TEST_F(ArchiveReaderTest, NextBlockBeyondTheFileEndsWithAMessage) {
  struct Case {
    uint64_t packed_size;
    bool block_returned;
    int message;
    int code;
  };
  // The first six blocks are returned and fail only at the next read, with unexpected end; the
  // last two, whose sum with the block's start passes the largest int64_t, are refused at the
  // header.
  const Case cases[] = {
      {4, true, kMsgUnexpectedEnd, kExitWarning},  // one byte beyond the file
      {1000, true, kMsgUnexpectedEnd, kExitWarning},
      {1ull << 40, true, kMsgUnexpectedEnd, kExitWarning},
      {1ull << 62, true, kMsgUnexpectedEnd, kExitWarning},
      {0x7FFFFFFFFFFF0000ull, true, kMsgUnexpectedEnd, kExitWarning},
      {0x7FFFFFFFFFFFFF00ull, true, kMsgUnexpectedEnd, kExitWarning},
      {0x7FFFFFFFFFFFFFFFull, false, kMsgHeaderCorrupt, kExitCrc},
      {0x8000000000000000ull, false, kMsgHeaderCorrupt, kExitCrc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packed_size);
    fixture::reset_archive_hooks();
    jaxpack::DataBlockFields fields;
    fields.name.bytes = bytes_of("big");
    fields.packed_size = c.packed_size;
    fields.force_large_sizes = true;
    Archive a;
    a.signature().main();
    a.block(jaxpack::write_data_block(fields), bytes_of("abc"));
    ArchiveReader reader;
    ASSERT_TRUE(reader.open_archive(put(a.bytes).c_str()));
    if (c.block_returned) {
      ASSERT_NE(reader.read_header(), 0u);
      EXPECT_STREQ(reader.file_block.name, "big");
      // Nothing is reported while the block is read; the trouble shows only at the next
      // read_header.
      EXPECT_TRUE(reported_messages().empty());
      reader.seek_to_next_block();
    }
    EXPECT_EQ(reader.read_header(), 0u);
    EXPECT_TRUE(has_message(c.message));
    EXPECT_EQ(exit_status().code, c.code);
  }
}

TEST_F(ArchiveReaderTest, ArchiveEndingWithoutEndBlockIsQuiet) {
  Archive a;
  a.signature().main().file("f", bytes_of("abc"));
  ArchiveReader reader;
  ASSERT_TRUE(reader.open_archive(put(a.bytes).c_str()));
  ASSERT_NE(reader.read_header(), 0u);
  reader.seek_to_next_block();
  // Running out of file exactly at a block boundary ends the walk quietly: 0, no message and exit
  // code 0, unlike data cut short above.
  EXPECT_EQ(reader.read_header(), 0u);
  EXPECT_TRUE(reported_messages().empty());
  EXPECT_EQ(exit_status().code, 0);
}

Archive encrypted_archive(const std::string& password) {
  Archive a;
  // Set before signature() and main() so that the builder writes an archive whose headers are
  // encrypted under this password.
  a.header_password = password;
  a.signature().main();
  a.comment(bytes_of("secret comment")).file("inside.txt", bytes_of("contents")).end();
  return a;
}

std::string walk_names(ArchiveReader& reader) {
  std::string names;
  // Lists file and service names in order, each followed by ';', and stops before the end block.
  while (reader.read_header() != 0 && reader.block_type != kBlockEnd) {
    if (reader.block_type == kBlockFile) names += reader.file_block.name;
    if (reader.block_type == kBlockService) names += reader.service_block.name;
    names += ";";
    reader.seek_to_next_block();
  }
  return names;
}

TEST_F(ArchiveReaderTest, EncryptedHeadersRightPassword) {
  char password[kArchivePasswordSize] = {};
  std::strcpy(password, "pass word");
  ArchiveReader reader(password);
  ASSERT_TRUE(reader.open_archive(put(encrypted_archive("pass word").bytes).c_str()));
  EXPECT_TRUE(reader.headers_encrypted);
  // With the right password the pre-scan decrypts the CMT header and finds the comment.
  EXPECT_TRUE(reader.has_comment);
  EXPECT_EQ(walk_names(reader), "CMT;inside.txt;");
  EXPECT_EQ(reader.block_type, kBlockEnd);
  EXPECT_TRUE(reported_messages().empty());
  EXPECT_EQ(exit_status().code, 0);
}

TEST_F(ArchiveReaderTest, EncryptedHeadersWrongPasswordClosesTheFile) {
  char password[kArchivePasswordSize] = {};
  std::strcpy(password, "wrong");
  ArchiveReader reader(password);
  // The pre-scan meets the first encrypted header already.
  reader.open_archive(put(encrypted_archive("right").bytes).c_str());
  // The wrong password is caught while opening; the file is closed, so the later read_header
  // returns 0.
  EXPECT_FALSE(reader.is_open());
  EXPECT_TRUE(reader.broken_header);
  EXPECT_TRUE(has_message(kMsgEncryptedCrcFailed));
  EXPECT_EQ(exit_status().code, kExitCrc);
  EXPECT_EQ(reader.read_header(), 0u);
}

namespace {
// Records whether the reader called the password prompt.
bool g_asked = false;
// Answers every prompt with "typed", written into the reader's buffer within size bytes.
bool answer_password(const char*, char* out, size_t size) {
  g_asked = true;
  std::snprintf(out, size, "%s", "typed");
  return true;
}
}  // namespace

TEST_F(ArchiveReaderTest, EncryptedHeadersAskForThePassword) {
  g_asked = false;
  test_answers().ask_password = answer_password;
  char password[kArchivePasswordSize] = {};
  // An empty password makes the reader ask through test_answers().ask_password, and the answer
  // lands in this buffer.
  ArchiveReader reader(password);
  ASSERT_TRUE(reader.open_archive(put(encrypted_archive("typed").bytes).c_str()));
  EXPECT_TRUE(g_asked);
  EXPECT_STREQ(password, "typed");  // kept for the data that follows
  EXPECT_EQ(walk_names(reader), "CMT;inside.txt;");
}

TEST_F(ArchiveReaderTest, EncryptedHeadersWithoutAPasswordEndTheRun) {
  ArchiveReader reader;  // headless: no prompt can answer
  try {
    // Without a password and with no prompt, open_archive ends the run by throwing FatalExit with
    // kExitUserBreak.
    reader.open_archive(put(encrypted_archive("x").bytes).c_str());
    FAIL() << "no fatal exit";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.code, kExitUserBreak);
  }
  EXPECT_FALSE(reader.is_open());
}

// An end block that fails its CRC is taken when it says so (flag 0x0004)
// and the last 7 bytes of its encrypted form are zero.
TEST_F(ArchiveReaderTest, EncryptedEndBlockWithZeroTail) {
  // The same damaged end block is read once with kEndZeroTailAccepted set and once with no flags.
  for (const uint16_t flags : {uint16_t{kEndZeroTailAccepted}, uint16_t{0}}) {
    fixture::reset_archive_hooks();
    Archive a;
    a.header_password = "pw";
    a.signature().main();
    // The salt goes into the file raw, ahead of the encrypted header.
    const auto salt = a.take_salt();
    a.append(std::vector<uint8_t>(salt.begin(), salt.end()));
    // Two CRC bytes that do not match, the end type, the flags' low byte and a size of 32, padded
    // with 0xAA to one 16-byte cipher block.
    std::vector<uint8_t> first = {0x12, 0x34, kBlockEnd, static_cast<uint8_t>(flags), 0, 32, 0};
    first.resize(16, 0xAA);
    AesEncryptor encryptor;
    derive_encryption_key(encryptor, salt.data(), "pw", true);
    cbc_encrypt(encryptor, first.data(), 16);
    a.append(first);
    // The 32-byte size spans this second block, so the last 7 bytes of the encrypted form are
    // these zeros.
    a.append(std::vector<uint8_t>(16, 0));  // the second cipher block, all zero
    char password[kArchivePasswordSize] = {};
    std::strcpy(password, "pw");
    ArchiveReader reader(password);
    ASSERT_TRUE(reader.open_archive(put(a.bytes).c_str()));
    if (flags != 0) {
      EXPECT_NE(reader.read_header(), 0u);
      EXPECT_EQ(reader.block_type, kBlockEnd);
      EXPECT_TRUE(reader.is_open());
      // Once accepted, the end block ends at the file's end: the next position and the read
      // position both equal the file size.
      EXPECT_EQ(reader.next_block_pos, static_cast<int64_t>(a.bytes.size()));
      EXPECT_EQ(reader.tell(), static_cast<int64_t>(a.bytes.size()));
    } else {
      EXPECT_EQ(reader.read_header(), 0u);
      // Without the flag the same bytes fail as an encrypted-header CRC error.
      EXPECT_TRUE(has_message(kMsgEncryptedCrcFailed));
    }
  }
}

}  // namespace
