#include "archive/archive_data_path.h"

#include <gtest/gtest.h>

#include <cstring>

#include "archive/archive_reader.h"
#include "platform/process.h"
#include "runtime/exit_status.h"
#include "runtime/message_ids.h"
#include "tests/archive/archive_fixture.h"

using fixture::has_message;

namespace {

class DataPathTest : public ::testing::Test {
 protected:
  void SetUp() override { fixture::reset_archive_hooks(); }

  // A reader open on a plain file of bytes (the data path reads wherever
  // the reader's file stands).
  void open_input(const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(reader.open(fixture::write_file(folder, "data.bin", bytes).c_str()));
  }

  TempFolder folder;
  ArchiveReader reader;
  ArchiveDataPath io;
};

std::vector<uint8_t> pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; i++) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return bytes;
}

// Decrypted reads give the plaintext whatever the size of each read, and
// stop at the packed size even when the file goes on.
TEST_F(DataPathTest, DecryptsAcrossReadSizes) {
  const std::vector<uint8_t> plain = pattern(4096 + 48);
  std::vector<uint8_t> cipher = plain;
  const uint8_t salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  AesEncryptor encryptor;
  derive_encryption_key(encryptor, salt, "secret", true);
  cbc_encrypt(encryptor, cipher.data(), static_cast<int32_t>(cipher.size()));
  std::vector<uint8_t> file = cipher;
  file.resize(file.size() + 100, 0xEE);  // whatever follows the packed data
  open_input(file);
  for (const int32_t step : {16, 48, 1024, 65536}) {
    SCOPED_TRACE(step);
    reader.seek(SeekOrigin::begin, 0);
    io.reset_io();
    io.set_input(&reader);
    io.set_decryption(36, "secret", true, salt);
    io.packed_left = static_cast<int64_t>(plain.size());
    std::vector<uint8_t> out;
    std::vector<uint8_t> buffer(static_cast<size_t>(step));
    for (int32_t got; (got = io.read_packed(buffer.data(), step)) > 0;) {
      out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    }
    EXPECT_EQ(out, plain);
    EXPECT_EQ(io.packed_read, plain.size());
    EXPECT_EQ(io.packed_left, 0);
  }
}

// A read that is not a whole number of cipher blocks is never decrypted
// past the caller's buffer.
TEST_F(DataPathTest, OddReadSizeStaysInTheBuffer) {
  open_input(pattern(64));
  io.set_input(&reader);
  io.set_decryption(36, "secret", true, nullptr);
  io.packed_left = 64;
  std::vector<uint8_t> exact(10);  // ASan watches the end of this block
  EXPECT_EQ(io.read_packed(exact.data(), 10), 10);
}

TEST_F(DataPathTest, PackedCrcOnlyForContinuingParts) {
  const std::vector<uint8_t> data = pattern(300);
  open_input(data);
  for (const bool continues : {false, true}) {
    reader.seek(SeekOrigin::begin, 0);
    io.reset_io();
    io.set_input(&reader);
    ServiceBlock block;
    block.head.flags = continues ? kFileContinuesInNext : 0;
    io.set_crc_header(&block);
    io.packed_left = 300;
    std::vector<uint8_t> buffer(1000);
    EXPECT_EQ(io.read_packed(buffer.data(), 1000), 300);
    EXPECT_EQ(~io.packed_crc, continues ? fixture::crc_of(data) : 0u);
  }
}

TEST_F(DataPathTest, MissingNextVolumeFailsTheRead) {
  open_input(pattern(40));
  io.set_input(&reader);
  io.packed_left = 40;
  io.continues_in_next_volume = true;
  std::vector<uint8_t> buffer(100);
  EXPECT_EQ(io.read_packed(buffer.data(), 100), -1);
  EXPECT_TRUE(io.volume_switch_failed);
  EXPECT_TRUE(has_message(kMsgVolumeAbsent));
}

TEST_F(DataPathTest, ClosedInputFailsTheRead) {
  io.set_input(&reader);  // never opened
  io.packed_left = 10;
  uint8_t buffer[16];
  EXPECT_EQ(io.read_packed(buffer, 16), -1);
  EXPECT_EQ(io.read_packed(buffer, 0), 0);
}

// Memory output: a chunk that does not fit is dropped whole, but it still
// counts and enters the CRC.
TEST_F(DataPathTest, MemoryOutputDropsWhatDoesNotFit) {
  ByteBuffer memory;
  io.set_memory_output(&memory, 10);
  const std::vector<uint8_t> a = {'a', 'b', 'c', 'd', 'e', 'f'};
  const std::vector<uint8_t> b = {'g', 'h', 'i', 'j', 'k', 'l'};
  const std::vector<uint8_t> c = {'m', 'n', 'o', 'p'};
  io.write_unpacked(a.data(), 6);
  io.write_unpacked(b.data(), 6);
  io.write_unpacked(c.data(), 4);
  EXPECT_EQ(std::string(memory.text(), memory.length()), "abcdefmnop");
  EXPECT_EQ(io.unpacked_written, 16u);
  std::vector<uint8_t> all = a;
  all.insert(all.end(), b.begin(), b.end());
  all.insert(all.end(), c.begin(), c.end());
  EXPECT_EQ(~io.unpacked_crc, fixture::crc_of(all));
  EXPECT_EQ(io.last_chunk, c.data());
  EXPECT_EQ(io.last_chunk_length, 4);
}

TEST_F(DataPathTest, SkipWriteAndSkipCrc) {
  DiskFile out;
  ASSERT_TRUE(out.create(folder.file("out.bin").c_str()));
  io.set_output(&out);
  io.skip_write = true;
  const std::vector<uint8_t> data = pattern(100);
  io.write_unpacked(data.data(), 100);
  EXPECT_EQ(~io.unpacked_crc, fixture::crc_of(data));
  io.skip_crc = true;
  io.write_unpacked(data.data(), 100);
  EXPECT_EQ(~io.unpacked_crc, fixture::crc_of(data));
  EXPECT_EQ(io.unpacked_written, 200u);
  out.close();
  EXPECT_EQ(folder.contents("out.bin"), "");
}

TEST_F(DataPathTest, CopyStoredEmptyFile) {
  open_input({});
  io.set_input(&reader);
  io.packed_left = 0;
  ByteBuffer memory;
  io.set_memory_output(&memory, 0);
  io.copy_stored(0);
  EXPECT_EQ(io.unpacked_written, 0u);
  EXPECT_EQ(io.unpacked_crc, 0xFFFFFFFFu);  // inverted: 0, the stored CRC of nothing
}

TEST_F(DataPathTest, CopyStoredMultiMegabyteFile) {
  const std::vector<uint8_t> data = pattern(3 * 1024 * 1024 + 5);
  open_input(data);
  DiskFile out;
  ASSERT_TRUE(out.create(folder.file("copy.bin").c_str()));
  io.set_files(&reader, &out);
  io.packed_left = static_cast<int64_t>(data.size());
  io.copy_stored(static_cast<int64_t>(data.size()));
  ASSERT_TRUE(out.close());
  EXPECT_EQ(io.unpacked_written, data.size());
  EXPECT_EQ(~io.unpacked_crc, fixture::crc_of(data));
  const std::string copied = folder.contents("copy.bin");
  EXPECT_TRUE(copied.size() == data.size() && std::memcmp(copied.data(), data.data(), data.size()) == 0);
}

// Encrypted stored data is padded to whole cipher blocks; only the
// unpacked size is written. An unknown size copies to the end of the data.
TEST_F(DataPathTest, CopyStoredCutsToTheSize) {
  const std::vector<uint8_t> data = pattern(32);
  open_input(data);
  for (const int64_t size : {int64_t{20}, int64_t{kUnknownUnpackedSize}}) {
    reader.seek(SeekOrigin::begin, 0);
    io.reset_io();
    ByteBuffer memory;
    io.set_input(&reader);
    io.set_memory_output(&memory, 1000);
    io.packed_left = 32;
    io.copy_stored(size);
    EXPECT_EQ(memory.length(), size == 20 ? 20 : 32);
  }
}

namespace {
int g_run_state = 0;
int g_pumped = 0;
int64_t g_progress_total = -1;
int64_t g_progress_done = -1;
int run_state() { return g_run_state; }
void pump() { g_pumped++; }
void progress(int64_t total, int64_t done) {
  g_progress_total = total;
  g_progress_done = done;
}
}  // namespace

TEST_F(DataPathTest, ProgressFollowsTheArchivePosition) {
  test_answers().set_progress = progress;
  open_input(pattern(500));
  io.set_input(&reader);
  reader.current_block_pos = 100;
  io.packed_left = 50;
  uint8_t buffer[64];
  g_progress_total = g_progress_done = -1;
  EXPECT_EQ(io.read_packed(buffer, 64), 50);
  EXPECT_EQ(g_progress_total, 500);
  EXPECT_EQ(g_progress_done, 150);
  io.show_progress = false;
  g_progress_done = -1;
  io.read_packed(buffer, 64);
  EXPECT_EQ(g_progress_done, -1);
}

// Window messages wait for the quiet time; a cancel ends the run at the
// next read or write, in the quiet time as after it (a signal can come at
// any moment).
TEST_F(DataPathTest, CancelEndsTheRunAtTheNextReadOrWrite) {
  test_answers().run_state = run_state;
  test_answers().pump_one_message = pump;
  g_run_state = 0;
  g_pumped = 0;
  const uint8_t byte = 0;
  io.write_unpacked(&byte, 1);  // starts the clock
  io.write_unpacked(&byte, 1);  // within 100 ms: nothing pumped
  EXPECT_EQ(g_pumped, 0);
  platform::sleep_ms(150);
  io.write_unpacked(&byte, 1);
  EXPECT_EQ(g_pumped, 1);
  open_input(pattern(100));
  io.set_input(&reader);
  io.packed_left = 100;
  uint8_t buffer[16];
  for (bool quiet_time : {true, false}) {
    SCOPED_TRACE(quiet_time);
    reset_exit_status();
    if (quiet_time) reset_cancel_check();
    g_run_state = 0;
    io.write_unpacked(&byte, 1);
    g_run_state = 1;
    for (int call = 0; call < 2; call++) {
      try {
        if (call == 0) io.write_unpacked(&byte, 1);
        if (call == 1) io.read_packed(buffer, sizeof(buffer));
        FAIL() << "no fatal exit";
      } catch (const FatalExit& e) {
        EXPECT_EQ(e.code, kExitUserBreak);
      }
    }
    EXPECT_EQ(exit_status().code, kExitUserBreak);
  }
}

}  // namespace
