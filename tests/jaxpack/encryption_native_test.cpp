// Archives encrypted by the jaxpack program, read back with the archive
// layer's block parsers and the module's decryption (ArchiveCipher and
// derive_key), not with jaxpack's own reading code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "archive/block_parser.h"
#include "archive/header_crc.h"
#include "extract/sfx_options.h"
#include "crypt/archive_cipher.h"
#include "crypt/crc32.h"
#include "crypt/key_derivation.h"
#include "tests/jaxpack/cli_harness.h"

namespace {
using jaxpack_test::JaxpackRun;

// Over 28 UTF-16 units: the derivations of versions 29 and 36 differ for it,
// so a key taken with the wrong hash flag cannot decrypt by chance.
const std::string kPassword = "correct horse battery staple, forty chars";

// One block as the walk found it: its header (decrypted first when encrypted), the file or service
// fields filled according to its type, whether the header was encrypted and its CRC matched, and
// its data area as stored.
struct Decrypted {
  BlockHeader head;
  FileBlock file;
  ServiceBlock service;
  bool header_encrypted = false;
  bool header_crc_ok = false;
  std::vector<uint8_t> packed;  // the data area as stored
};

// CRC-32 seeded with all ones and inverted at the end, the form the blocks store.
uint32_t crc_of(const uint8_t* data, size_t size) {
  return ~crc32_update(0xFFFFFFFF, data, static_cast<uint32_t>(size));
}

// With no signature, std::search returns end, so this returns bytes.size().
size_t find_signature(const std::vector<uint8_t>& bytes) {
  auto at = std::search(bytes.begin(), bytes.end(), kArchiveSignature, kArchiveSignature + kSignatureSize);
  return static_cast<size_t>(at - bytes.begin());
}

// The walk of the module's reader: headers after the main block are salt,
// then the header padded to whole AES blocks, decrypted with the key of that
// salt; the hash flag follows the main block's encryption version.
bool walk(const std::vector<uint8_t>& bytes, const std::string& password, MainBlock& main,
          std::vector<Decrypted>& out) {
  // With no signature, pos is bytes.size() + kSignatureSize, which the next check turns into a
  // failed walk.
  size_t pos = find_signature(bytes) + kSignatureSize;
  if (pos > bytes.size()) return false;
  const size_t main_pos = pos;
  if (!parse_block_header(bytes.data() + pos, bytes.size() - pos, main.head)) return false;
  parse_main_block(bytes.data() + pos, main.head.size, main);
  // A main block whose CRC does not match ends the walk at once.
  if (header_crc(bytes.data() + pos, main.head.size) != main.head.crc) return false;
  pos += main.head.size;
  const bool encrypted = main.head.flags & kMainEncryptedHeaders;
  while (pos < bytes.size()) {
    Decrypted block;
    // A block counts as encrypted only when the main block says so and the block begins at least
    // 20 bytes past the signature's start.
    block.header_encrypted = encrypted && pos >= main_pos - kSignatureSize + 20;
    std::vector<uint8_t> header;
    size_t data_pos = 0;
    if (block.header_encrypted) {
      ArchiveCipher cipher;
      // The key comes from the salt at the block's start. The hash flag is set for encryption
      // version 36 and later.
      derive_key(cipher, bytes.data() + pos, password.c_str(), main.encryption_version >= 36, false);
      if (pos + kSaltSize + 16 > bytes.size()) return false;
      // Only the first 16 bytes after the salt are decrypted at first, to read the header's size.
      header.assign(bytes.begin() + pos + kSaltSize, bytes.begin() + pos + kSaltSize + 16);
      cbc_decrypt(cipher, header.data(), 16);
      if (!parse_block_header(header.data(), header.size(), block.head)) return false;
      // The header is padded on disk to whole 16-byte blocks. A size of 37, for example, occupies
      // 48 bytes.
      const size_t on_disk = (block.head.size + 15) & ~size_t{15};
      if (pos + kSaltSize + on_disk > bytes.size()) return false;
      header.insert(header.end(), bytes.begin() + pos + kSaltSize + 16,
                    bytes.begin() + pos + kSaltSize + on_disk);
      // The rest of the padded header is decrypted with the same cipher object, after the first 16
      // bytes.
      cbc_decrypt(cipher, header.data() + 16, static_cast<int32_t>(on_disk - 16));
      data_pos = pos + kSaltSize + on_disk;
    } else {
      if (!parse_block_header(bytes.data() + pos, bytes.size() - pos, block.head)) return false;
      header.assign(bytes.begin() + pos, bytes.begin() + pos + block.head.size);
      data_pos = pos + block.head.size;
    }
    // The padding is dropped, so parsing and the CRC see only the declared header bytes.
    header.resize(block.head.size);
    uint64_t data_size = 0;
    size_t crc_length = header.size();
    if (block.head.type == kBlockFile) {
      const HeaderParse parse = parse_file_block(header.data(), header.size(), block.file);
      // The header CRC may cover less than the whole header; data_block_crc_length decides how
      // much from the parse.
      crc_length = data_block_crc_length(block.file, parse, header.size());
      data_size = block.file.packed_size;
    } else if (block.head.type == kBlockService) {
      const HeaderParse parse = parse_service_block(header.data(), header.size(), block.service);
      crc_length = data_block_crc_length(block.service, parse, header.size());
      data_size = block.service.packed_size;
    }
    block.header_crc_ok = header_crc(header.data(), crc_length) == block.head.crc;
    // A data area running past the file ends the walk with false.
    if (data_pos + data_size > bytes.size()) return false;
    block.packed.assign(bytes.begin() + data_pos, bytes.begin() + data_pos + data_size);
    out.push_back(block);
    // True only on reaching the end block. Running out of bytes first falls through to false.
    if (block.head.type == kBlockEnd) return true;
    pos = data_pos + data_size;
  }
  return false;
}

// The plain data of an encrypted stored block, cut to its unpacked size.
std::vector<uint8_t> decrypt_data(const DataBlock& block, const std::vector<uint8_t>& packed,
                                  const std::string& password, bool hash_flag) {
  // Without a salt flag the key is derived with no salt. The last argument is set for unpack
  // versions below 29.
  ArchiveCipher cipher;
  derive_key(cipher, block.has(kFileSalt) ? block.salt : nullptr, password.c_str(), hash_flag,
             block.unpack_version < 29);
  std::vector<uint8_t> plain = packed;
  cbc_decrypt(cipher, plain.data(), static_cast<int32_t>(plain.size()));
  // The padding is cut off. 100003 bytes are stored as 100016 and come back as 100003.
  plain.resize(static_cast<size_t>(block.unpacked_size));
  return plain;
}

std::string text_of(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The switches after -m0, the version expected in the file blocks, and whether the headers are
// encrypted.
struct Case {
  const char* switches;
  int version;
  bool headers;
};

class EncryptionRoundTrip : public JaxpackRun, public testing::WithParamInterface<Case> {};

TEST_P(EncryptionRoundTrip, DataDecryptsToTheFilesWithTheirCrc) {
  const Case c = GetParam();
  std::string big(100003, '\0');
  // 100003 bytes, not a multiple of 16, so the padding of the last AES block is exercised.
  for (size_t i = 0; i < big.size(); i++) big[i] = static_cast<char>((i * 7919) >> 5);
  write("in/big.bin", big);
  write("in/empty", "");
  // Exactly 16 bytes, so its packed size equals its unpacked size, with no padding.
  write("in/short.txt", "sixteen bytes!!\n");
  write("note.txt", "Title=secret installer\n");
  // The password is passed in single quotes through the environment because it holds spaces and a
  // comma.
  ASSERT_EQ(run(std::string("a -m0 ") + c.switches + " -znote.txt out.jax in",
                "JAXPACK_PASSWORD='" + kPassword + "' "),
            0)
      << output_;

  const std::vector<uint8_t> bytes = read("out.jax");
  MainBlock main;
  std::vector<Decrypted> blocks;
  ASSERT_TRUE(walk(bytes, kPassword, main, blocks));
  EXPECT_EQ((main.head.flags & kMainEncryptedHeaders) != 0, c.headers);
  if (c.headers) {
    // The main block's encryption version is checked only with -hp.
    EXPECT_EQ(main.encryption_version, c.version);
  }
  // Comment, folder, three files, end.
  ASSERT_EQ(blocks.size(), 6u);

  // The comment comes first. blocks[1], the folder, is not checked.
  const Decrypted& comment = blocks[0];
  ASSERT_EQ(comment.head.type, kBlockService);
  EXPECT_TRUE(comment.header_crc_ok);
  EXPECT_TRUE(comment.service.is_named(kServiceComment));
  // The comment is encrypted with the headers only: an installer shows it
  // before any password is known.
  EXPECT_EQ(comment.service.has(kFileEncrypted), c.headers);
  // The comment is decrypted only when headers are encrypted; otherwise it is stored as plain
  // text.
  const std::vector<uint8_t> comment_text =
      c.headers ? decrypt_data(comment.service, comment.packed, kPassword, c.version >= 36) : comment.packed;
  EXPECT_EQ(text_of(comment_text), "Title=secret installer\n");
  EXPECT_EQ(comment.service.data_crc, crc_of(comment_text.data(), comment_text.size()));

  // The files in the order they follow the comment and the folder.
  const std::string contents[] = {big, "", "sixteen bytes!!\n"};
  const char* names[] = {"in\\big.bin", "in\\empty", "in\\short.txt"};
  std::vector<std::vector<uint8_t>> salts;
  for (int i = 0; i < 3; i++) {
    const Decrypted& block = blocks[2 + i];
    ASSERT_EQ(block.head.type, kBlockFile);
    EXPECT_TRUE(block.header_crc_ok) << names[i];
    EXPECT_EQ(block.header_encrypted, c.headers);
    const FileBlock& file = block.file;
    EXPECT_STREQ(file.name, names[i]);
    EXPECT_TRUE(file.has(kFileEncrypted | kFileSalt)) << names[i];
    EXPECT_EQ(file.unpack_version, c.version);
    EXPECT_EQ(file.unpacked_size, contents[i].size());
    // The packed size is rounded up to whole 16-byte blocks: 0 stays 0, 16 stays 16, and 100003
    // becomes 100016.
    EXPECT_EQ(file.packed_size, (contents[i].size() + 15) / 16 * 16);
    const std::vector<uint8_t> plain = decrypt_data(file, block.packed, kPassword, c.version >= 36);
    EXPECT_EQ(text_of(plain), contents[i]) << names[i];
    EXPECT_EQ(file.data_crc, crc_of(plain.data(), plain.size())) << names[i];
    salts.emplace_back(file.salt, file.salt + kSaltSize);
    if (!contents[i].empty()) {
      // The other version's derivation gives another key for this password.
      const std::vector<uint8_t> wrong = decrypt_data(file, block.packed, kPassword, c.version < 36);
      EXPECT_NE(text_of(wrong), contents[i]) << names[i];
    }
  }
  // Neighbouring salts must differ, so each file gets a salt of its own.
  EXPECT_NE(salts[0], salts[1]);
  EXPECT_NE(salts[1], salts[2]);
  EXPECT_EQ(blocks[5].head.type, kBlockEnd);
  EXPECT_TRUE(blocks[5].header_crc_ok);

  // Nothing of the files (and with -hp nothing of the names) is in clear.
  const std::string raw = text_of(bytes);
  // File contents are never in clear. Names and the comment are hidden only with -hp.
  EXPECT_EQ(raw.find("sixteen bytes"), std::string::npos);
  EXPECT_EQ(raw.find("short.txt") == std::string::npos, c.headers);
  EXPECT_EQ(raw.find("secret installer") == std::string::npos, c.headers);
}

// The plain -p and -hp cases must give version 36, the same as an explicit -ev36.
INSTANTIATE_TEST_SUITE_P(Versions, EncryptionRoundTrip,
                         testing::Values(Case{"-p -ev29", 29, false}, Case{"-p -ev36", 36, false},
                                         Case{"-p", 36, false}, Case{"-hp -ev29", 29, true},
                                         Case{"-hp -ev36", 36, true}, Case{"-hp", 36, true}));

using EncryptedHeaders = JaxpackRun;

// The module's own reader walks what jaxpack encrypted, with the right
// password, and refuses it with a wrong one.
TEST_F(EncryptedHeaders, ModuleReaderWalksThem) {
  write("in/a.txt", "alpha");
  write("in/b.txt", "beta");
  write("note.txt", "hello");
  ASSERT_EQ(run("a -hp'" + kPassword + "' -znote.txt out.jax in"), 0) << output_;
  const std::string path = (dir_ / "out.jax").string();

  // The password is copied into the options buffer with snprintf, which cuts it to the buffer's
  // size. The reader is given that buffer.
  SfxOptions options;
  std::snprintf(options.password, sizeof options.password, "%s", kPassword.c_str());
  ArchiveReader reader(options.password);
  ASSERT_TRUE(reader.open_archive(path.c_str()));
  EXPECT_TRUE(reader.headers_encrypted);
  EXPECT_TRUE(reader.has_comment);
  std::string names;
  // The loop reads until read_header returns 0 or the end block comes. A service block is named by
  // its service name, so the comment shows as CMT and the folder as in.
  while (reader.read_header() != 0 && reader.block_type != kBlockEnd) {
    if (reader.block_type == kBlockFile) names += reader.file_block.name;
    if (reader.block_type == kBlockService) names += reader.service_block.name;
    names += ";";
    reader.seek_to_next_block();
  }
  EXPECT_EQ(names, "CMT;in;in\\a.txt;in\\b.txt;");
  EXPECT_EQ(reader.block_type, kBlockEnd);
  EXPECT_FALSE(reader.broken_header);

  SfxOptions wrong;
  std::snprintf(wrong.password, sizeof wrong.password, "%s", "not it");
  // With a wrong password, opening fails and the header is marked broken.
  ArchiveReader refused(wrong.password);
  refused.open_archive(path.c_str());
  EXPECT_FALSE(refused.is_open());
  EXPECT_TRUE(refused.broken_header);
}

// The end block whose CRC fails but whose last 7 bytes on disk are zero.
TEST_F(EncryptedHeaders, ZeroTailEndBlockIsAcceptedByItsTail) {
  write("a.txt", "alpha");
  // -Tzerotail writes an end block whose CRC does not match and whose last 7 bytes on disk are
  // zero.
  ASSERT_EQ(run("a -hp'" + kPassword + "' -Tzerotail out.jax a.txt"), 0) << output_;
  const std::vector<uint8_t> bytes = read("out.jax");
  ASSERT_GE(bytes.size(), 7u);
  EXPECT_TRUE(std::all_of(bytes.end() - 7, bytes.end(), [](uint8_t b) { return b == 0; }));
  MainBlock main;
  std::vector<Decrypted> blocks;
  ASSERT_TRUE(walk(bytes, kPassword, main, blocks));
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[1].head.type, kBlockEnd);
  // Only the accepted-zero-tail flag is set, and the recomputed CRC still fails.
  EXPECT_EQ(blocks[1].head.flags, kEndZeroTailAccepted);
  EXPECT_FALSE(blocks[1].header_crc_ok);

  SfxOptions options;
  std::snprintf(options.password, sizeof options.password, "%s", kPassword.c_str());
  ArchiveReader reader(options.password);
  ASSERT_TRUE(reader.open_archive((dir_ / "out.jax").c_str()));
  // The module's reader must pass the file block and reach the end block without marking the
  // header broken, and t must exit 0.
  ASSERT_NE(reader.read_header(), 0u);
  EXPECT_EQ(reader.block_type, kBlockFile);
  reader.seek_to_next_block();
  ASSERT_NE(reader.read_header(), 0u);
  EXPECT_EQ(reader.block_type, kBlockEnd);
  EXPECT_FALSE(reader.broken_header);
  EXPECT_EQ(run("t -p'" + kPassword + "' out.jax"), 0) << output_;
}

}  // namespace
