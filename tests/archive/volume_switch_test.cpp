// Volume sets written by jaxpack's volume writer, read through the data
// path: the packed data runs on across volume boundaries wherever they fall
// inside a read, encrypted or not, and the switch finds, checks or misses
// the next volume.
#include "archive/volume_switch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "archive/archive_data_path.h"
#include "archive/archive_reader.h"
#include "runtime/message_ids.h"
#include "tests/archive/archive_fixture.h"
#include "tools/jaxpack/archive_writer.h"
#include "tools/jaxpack/volume_writer.h"

using fixture::has_message;

namespace {

std::vector<uint8_t> pattern(size_t size, unsigned seed) {
  std::vector<uint8_t> bytes(size);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return bytes;
}

// File data encrypted the way the archiver does, under a fixed salt.
class TestEncryption : public jaxpack::BlockEncryption {
 public:
  bool encrypts_headers() const override { return false; }
  bool encrypts_data() const override { return true; }
  uint8_t stored_unpack_version() const override { return 36; }
  bool seal_header(const std::vector<uint8_t>&, std::vector<uint8_t>&) override { return false; }
  bool begin_data(uint8_t, std::array<uint8_t, kSaltSize>& salt) override {
    for (size_t i = 0; i < salt.size(); i++) salt[i] = static_cast<uint8_t>(i + 1);
    derive_encryption_key(encryptor_, salt.data(), "secret", true);
    return true;
  }
  void encrypt_data(uint8_t* data, size_t size) override {
    cbc_encrypt(encryptor_, data, static_cast<int32_t>(size));
  }

 private:
  AesEncryptor encryptor_;
};

int g_asked = 0;
std::string g_answer;
bool answer_volume(char* name, size_t size) {
  g_asked++;
  if (g_answer.empty() || g_answer.size() >= size) return false;
  std::snprintf(name, size, "%s", g_answer.c_str());
  return true;
}

class VolumeSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::reset_archive_hooks();
    g_asked = 0;
    g_answer.clear();
    test_answers().ask_next_volume = answer_volume;
  }

  // The volumes of a set holding one file, data, in volumes of size bytes.
  std::vector<std::string> write_set(const std::vector<uint8_t>& data, uint64_t size, bool encrypted = false,
                                     bool damage_part_crc = false) {
    jaxpack::VolumeSettings settings;
    settings.volume_size = size;
    settings.first_name = folder.path() + "/set.part1.jax";
    settings.damage_part_crc = damage_part_crc;
    TestEncryption encryption;
    jaxpack::VolumeWriter volumes(settings, encrypted ? &encryption : nullptr);
    jaxpack::ArchiveOptions options;
    options.volumes = &volumes;
    if (encrypted) options.encryption = &encryption;
    jaxpack::MemorySink unused;
    jaxpack::ArchiveWriter writer(unused, options);
    jaxpack::EntryInfo info;
    info.name = u"data.bin";
    jaxpack::MemorySource source(data);
    EXPECT_TRUE(writer.start() && writer.add_file(info, source) && writer.finish()) << writer.error();
    EXPECT_TRUE(unused.bytes.empty());
    return volumes.names();
  }

  // Opens the first volume at the file's data, the data path set up the way
  // the extraction driver does it.
  void open_at_data(const std::string& first, bool encrypted) {
    ASSERT_TRUE(reader.open_archive(first.c_str()));
    ASSERT_NE(reader.search_block(kBlockFile), 0u);
    const FileBlock& block = reader.file_block;
    reader.seek(SeekOrigin::begin, reader.next_block_pos - static_cast<int64_t>(block.packed_size));
    io.reset_io();
    io.set_input(&reader);
    io.packed_left = static_cast<int64_t>(block.packed_size);
    io.continues_in_next_volume = block.has(kFileContinuesInNext);
    io.set_decryption(encrypted ? block.unpack_version : 0, "secret", block.unpack_version >= 36,
                      block.has(kFileSalt) ? block.salt : nullptr);
  }

  // Everything read_packed gives in reads of step bytes; -1 ends it too.
  std::vector<uint8_t> read_all(int32_t step, int32_t* last = nullptr) {
    std::vector<uint8_t> out, buffer(static_cast<size_t>(step));
    int32_t got;
    while ((got = io.read_packed(buffer.data(), step)) > 0)
      out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    if (last) *last = got;
    return out;
  }

  TempFolder folder;
  ArchiveReader reader;
  ArchiveDataPath io;
};

// Reads of every size cross the two boundaries of a three-volume file at
// whatever byte they fall on, and encrypted data decrypts as one chain.
TEST_F(VolumeSwitchTest, DataRunsOnAcrossVolumes) {
  const std::vector<uint8_t> data = pattern(7000, 1);
  for (const bool encrypted : {false, true}) {
    const std::vector<std::string> names = write_set(data, 3000, encrypted);
    ASSERT_EQ(names.size(), 3u);
    for (const int32_t step : {16, 1008, 65536}) {
      SCOPED_TRACE(testing::Message() << "encrypted " << encrypted << " step " << step);
      reset_test_hooks();
      open_at_data(names[0], encrypted);
      std::vector<uint8_t> out = read_all(step);
      if (encrypted) {
        ASSERT_EQ(out.size() % 16, 0u);
        out.resize(data.size());
      }
      EXPECT_EQ(out, data);
      EXPECT_EQ(std::string(reader.name), names[2]);
      EXPECT_FALSE(io.volume_switch_failed);
      EXPECT_FALSE(has_message(kMsgPackedCrcFailed));
      EXPECT_EQ(reader.file_block.data_crc, fixture::crc_of(data));
      reader.close();
    }
  }
  EXPECT_EQ(g_asked, 0);
}

// A part whose packed bytes fail their CRC is reported, and the data goes
// on to the end: the file's own CRC decides.
TEST_F(VolumeSwitchTest, DamagedPartIsReportedAndReadOn) {
  const std::vector<uint8_t> data = pattern(7000, 2);
  const std::vector<std::string> names = write_set(data, 3000, false, true);
  open_at_data(names[0], false);
  EXPECT_EQ(read_all(4096), data);
  EXPECT_TRUE(has_message(kMsgPackedCrcFailed));
  EXPECT_EQ(std::string(reader.name), names[2]);
}

// No next volume and nobody to name one: the read fails and the reader is
// back on the previous volume where it stood.
TEST_F(VolumeSwitchTest, MissingVolumeLeavesTheReaderWhereItWas) {
  const std::vector<std::string> names = write_set(pattern(7000, 3), 3000);
  ASSERT_EQ(std::remove(names[1].c_str()), 0);
  open_at_data(names[0], false);
  const int64_t data_end = reader.next_block_pos;
  int32_t last = 0;
  read_all(1000, &last);
  EXPECT_EQ(last, -1);
  EXPECT_TRUE(io.volume_switch_failed);
  EXPECT_TRUE(has_message(kMsgVolumeAbsent));
  EXPECT_EQ(g_asked, 1);
  ASSERT_TRUE(reader.is_open());
  EXPECT_EQ(std::string(reader.name), names[0]);
  EXPECT_EQ(reader.tell(), data_end);
}

// The next volume is found under the old-scheme name without asking, or
// under the name the user gives when asked.
TEST_F(VolumeSwitchTest, FindsRenamedVolumes) {
  const std::vector<uint8_t> data = pattern(5000, 4);
  const std::string old_name = folder.path() + "/set.part1.j00";
  const std::string other_name = folder.path() + "/elsewhere.bin";
  for (const std::string& renamed : {old_name, other_name}) {
    SCOPED_TRACE(renamed);
    reset_test_hooks();
    g_asked = 0;
    const std::vector<std::string> names = write_set(data, 3000);
    ASSERT_EQ(names.size(), 2u);
    std::remove(old_name.c_str());
    ASSERT_EQ(std::rename(names[1].c_str(), renamed.c_str()), 0);
    g_answer = renamed == other_name ? other_name : "";
    open_at_data(names[0], false);
    EXPECT_EQ(read_all(512), data);
    EXPECT_EQ(g_asked, renamed == other_name ? 1 : 0);
    EXPECT_EQ(std::string(reader.name), renamed);
    EXPECT_FALSE(has_message(kMsgVolumeAbsent));
    reader.close();
  }
}

}  // namespace
