/*
 * Tests the disk file layer and the open-file table behind it. A file the run created is deleted
 * when it is destroyed still open or when a fatal error ends the run, while files it only opened
 * are kept. Staged files replace their target only on commit, and the first file made under a
 * temporary name clears stale temporaries. Faults are injected through file_faults and retry
 * prompts are answered from write_retry_answers. The outcome is checked through reported_messages,
 * exit_status and the FatalExit exception that stands for ending the process.
 */
#include "runtime/disk_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/file_operations.h"
#include "runtime/open_file_table.h"
#include "runtime/position_guard.h"
#include "platform/files.h"
#include "runtime/exit_status.h"
#include "runtime/message_ids.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_hooks.h"

namespace {

// Each test gets its own TempFolder, a fixture member, so test files never mix.
class DiskFileTest : public testing::Test {
 protected:
  // TearDown resets file_faults to its defaults so a fault one test leaves set does not reach the
  // next.
  void SetUp() override { install_file_hooks(); }
  void TearDown() override { platform::file_faults() = platform::FileFaults{}; }

  // Whether create_staged makes its files unnamed in the test folder.
  bool system_makes_unnamed_files() {
    const std::string probe = temp.file("probe");
    const platform::FileHandle file = platform::create_unnamed_file(probe.c_str(), nullptr);
    // Returns false when no unnamed file can be made in this folder; a file that was made is
    // closed at once.
    if (!file.is_open()) return false;
    platform::close_file(file);
    return true;
  }

  // A file of the given bytes, written and closed through the file layer.
  std::string make_file(const std::string& name, const std::string& bytes) {
    // EXPECT rather than ASSERT, since a helper that returns a value cannot use ASSERT; a failure
    // still marks the test.
    std::string path = temp.file(name);
    DiskFile f;
    EXPECT_TRUE(f.create(path.c_str()));
    EXPECT_TRUE(f.write(bytes.data(), static_cast<uint32_t>(bytes.size())));
    EXPECT_TRUE(f.close());
    return path;
  }

  TempFolder temp;
};

TEST_F(DiskFileTest, CreatedFileIsDeletedUnlessClosedFirst) {
  struct Case {
    bool close_first;
    bool kept;
  } cases[] = {{false, false}, {true, true}};
  // Case one destroys the file while it is open, which deletes it; case two closes it first, which
  // keeps it.
  for (const Case& c : cases) {
    std::string path = temp.file("out.bin");
    {
      DiskFile f;
      ASSERT_TRUE(f.create(path.c_str()));
      ASSERT_TRUE(f.write("data", 4));
      if (c.close_first) {
        ASSERT_TRUE(f.close());
      }
    }
    EXPECT_EQ(file_exists(path.c_str()), c.kept) << "close_first=" << c.close_first;
  }
}

// A staged file leaves the file of its name as it was until commit, which
// replaces it (read-only or not); one that a fatal error finds uncommitted,
// open or already closed, is deleted and the old file kept.
TEST_F(DiskFileTest, StagedFileTakesItsNameOnlyOnCommit) {
  // Counts regular files only, so a temporary file shows up in the count but folders would not.
  const auto entries = [&] {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(temp.path())) n += e.is_regular_file() ? 1 : 0;
    return n;
  };
  // Unnamed where the system makes such files, under a temporary name
  // beside it where it does not (or is made to fail).
  const bool unnamed_made = system_makes_unnamed_files();
  struct Case {
    bool commits;
    bool unnamed_fails;
  };
  for (const Case& c : {Case{true, false}, Case{false, false}, Case{true, true}, Case{false, true}}) {
    SCOPED_TRACE(std::to_string(c.commits) + " " + std::to_string(c.unnamed_fails));
    // The unary plus turns the captureless lambda into a function pointer, giving the conditional
    // a common type with nullptr.
    platform::file_faults().unnamed_fails = c.unnamed_fails ? +[] { return true; } : nullptr;
    std::string path = make_file("out.txt", "before");
    // Bit 0x01 on the old file is checked again after commit, which must clear it.
    ASSERT_TRUE(set_attributes(path.c_str(), nullptr, 0x01));
    // The input file is used only to raise a fatal read error in the uncommitted case.
    std::string input_path = make_file("archive.jax", "archive bytes");
    DiskFile input, staged;
    ASSERT_TRUE(input.open(input_path.c_str()));
    ASSERT_TRUE(staged.create_staged(path.c_str()));
    EXPECT_EQ(std::string(staged.name), path);
    ASSERT_TRUE(staged.write("after", 5));
    EXPECT_EQ(temp.contents("out.txt"), "before");
    // out.txt and archive.jax make 2; a staged file made under a temporary name beside them makes
    // 3.
    EXPECT_EQ(entries(), unnamed_made && !c.unnamed_fails ? 2u : 3u);
    if (c.commits) {
      // Commit takes 0x20 as the attributes for the new file; the 0x01 bit of the old one does not
      // carry over.
      ASSERT_TRUE(staged.commit(0x20));
      EXPECT_EQ(temp.contents("out.txt"), "after");
      EXPECT_FALSE(get_attributes(path.c_str()) & 0x01);
    } else {
      ASSERT_TRUE(staged.close());
      // A closed but uncommitted staged file stays in the table so that a fatal exit can still
      // delete it.
      EXPECT_TRUE(open_file_table().contains(&staged));
      platform::file_faults().read_fails = [](uint32_t) { return true; };
      char buffer[4];
      // The failing read is fatal, and the fatal exit deletes the staged file while the old
      // out.txt keeps its bytes.
      EXPECT_THROW(input.read(buffer, sizeof(buffer)), FatalExit);
      platform::file_faults().read_fails = nullptr;
      EXPECT_EQ(temp.contents("out.txt"), "before");
    }
    // Back to 2 in every case: any temporary name has been renamed or deleted.
    EXPECT_EQ(entries(), 2u);
    EXPECT_FALSE(open_file_table().contains(&staged));
    // Cleared and deleted so the next case's make_file starts from a fresh out.txt.
    clear_attributes(path.c_str());
    delete_file(path.c_str());
  }
}

// Where files are made under a temporary name, the first one made in a
// folder deletes what a killed run left there: regular files of exactly the
// module's pattern that no run holds open. Other names, links (and what they
// point to), folders and another run's file in use stay.
TEST_F(DiskFileTest, StaleTemporaryFilesGoBeforeTheFirstNamedOne) {
  // Forces the temporary-name path, the only one on which the cleanup happens.
  platform::file_faults().unnamed_fails = [] { return true; };
  const std::string elsewhere = make_file("elsewhere.txt", "not ours");
  // A folder with a stale-looking name must survive.
  std::filesystem::create_directories(temp.path() + "/out/.jax6.tmp");
  const char* const stale[] = {".jax17.tmp", ".jax0.tmp", ".jax4294967295.tmp"};
  // Each kept name differs from the pattern in one way: an extra suffix, no digits, a letter among
  // the digits, upper case, no leading dot, more digits than the largest stale name, or a prefix.
  const char* const kept[] = {".jax17.tmp.bak",      ".jax.tmp",  ".jaxx1.tmp", ".JAX3.tmp", "jax4.tmp",
                              ".jax12345678901.tmp", "a.jax1.tmp"};
  for (const char* name : stale) make_file(std::string("out\\") + name, "stale");
  for (const char* name : kept) make_file(std::string("out\\") + name, "kept");
  // Another run's temporary file, still open.
  const std::string in_use = temp.file("out\\.jax8.tmp");
  // Held open across create_staged, so the cleanup must skip a file another run is using.
  const platform::FileHandle held = platform::create_new_file(in_use.c_str(), nullptr);
  ASSERT_TRUE(held.is_open());
  std::vector<std::string> remaining = {".jax6.tmp", ".jax8.tmp", "out.txt"};
  // Where links exist, a link with a stale name must stay, and its target must keep its bytes
  // (checked at the end).
  if (platform::kHasUnixEntries) {
    ASSERT_TRUE(platform::create_link(temp.file("out\\.jax5.tmp").c_str(), nullptr, elsewhere.c_str()));
    remaining.push_back(".jax5.tmp");
  }
  for (const char* name : kept) remaining.push_back(name);
  std::sort(remaining.begin(), remaining.end());

  const std::string path = temp.file("out\\out.txt");
  DiskFile staged;
  ASSERT_TRUE(staged.create_staged(path.c_str()));
  ASSERT_TRUE(staged.write("new", 3));
  ASSERT_TRUE(staged.commit(0x20));
  // Closed only after commit, so it was open during the whole cleanup.
  platform::close_file(held);

  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(temp.path() + "/out"))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, remaining);
  EXPECT_EQ(temp.contents("out/out.txt"), "new");
  EXPECT_EQ(temp.contents("elsewhere.txt"), "not ours");
}

TEST_F(DiskFileTest, OpenedFileIsNeverDeleted) {
  std::string path = make_file("in.bin", "abc");
  {
    DiskFile f;
    ASSERT_TRUE(f.open(path.c_str()));
    // Opened files are registered in the table as well, though they are never deleted.
    EXPECT_TRUE(open_file_table().contains(&f));
  }
  EXPECT_TRUE(file_exists(path.c_str()));
}

TEST_F(DiskFileTest, FileNamedOnlyInWideFormGetsNarrowNameAndIsDeleted) {
  std::u16string wide = u"x";
  std::string narrow = temp.file("wide-only.bin");
  wide.assign(narrow.begin(), narrow.end());
  {
    DiskFile f;
    // No narrow name is given, so the narrow name must be made from the wide one and stored in
    // name.
    ASSERT_TRUE(f.create(nullptr, wide.c_str()));
    EXPECT_EQ(std::string(f.name), narrow);
    EXPECT_TRUE(file_exists(narrow.c_str()));
  }
  // Created and destroyed while open, so it is deleted like any created file.
  EXPECT_FALSE(file_exists(narrow.c_str()));
}

TEST_F(DiskFileTest, FatalReadErrorDeletesEveryOutputButNotTheInput) {
  std::string input_path = make_file("archive.jax", "archive bytes");
  DiskFile input, first, second;
  ASSERT_TRUE(input.open(input_path.c_str()));
  ASSERT_TRUE(first.create(temp.file("a.txt").c_str()));
  ASSERT_TRUE(second.create(temp.file("b.txt").c_str()));
  // The first output has bytes and the second is empty; both must go.
  ASSERT_TRUE(first.write("partial", 7));

  platform::file_faults().read_fails = [](uint32_t) { return true; };
  char buffer[16];
  try {
    input.read(buffer, sizeof(buffer));
    // Reaching this line means the read error did not end the process.
    FAIL() << "a read error must end the process";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.code, kExitFatal);
  }
  EXPECT_FALSE(file_exists(temp.file("a.txt").c_str()));
  EXPECT_FALSE(file_exists(temp.file("b.txt").c_str()));
  EXPECT_TRUE(file_exists(input_path.c_str()));
  // The fatal exit closes every registered file, the input included.
  EXPECT_FALSE(first.is_open());
  EXPECT_FALSE(input.is_open());
  ASSERT_FALSE(reported_messages().empty());
  EXPECT_EQ(reported_messages().back().id, kMsgReadError);
  EXPECT_EQ(reported_messages().back().arg, input_path);
}

TEST_F(DiskFileTest, ReadErrorWithoutReportingOnlyReturnsMinusOne) {
  std::string path = make_file("in.bin", "abc");
  DiskFile f;
  ASSERT_TRUE(f.open(path.c_str()));
  // With reporting off, a failed read returns -1 with no message and leaves the exit code at 0.
  f.report_errors = false;
  platform::file_faults().read_fails = [](uint32_t) { return true; };
  char buffer[4];
  EXPECT_EQ(f.read(buffer, sizeof(buffer)), -1);
  EXPECT_TRUE(reported_messages().empty());
  EXPECT_EQ(exit_status().code, 0);
}

TEST_F(DiskFileTest, ReadReturnsBytesThenZeroAtTheEnd) {
  DiskFile f;
  ASSERT_TRUE(f.open(make_file("in.bin", "xyz").c_str()));
  char buffer[8];
  EXPECT_EQ(f.read(buffer, sizeof(buffer)), 3);
  EXPECT_EQ(std::string(buffer, 3), "xyz");
  EXPECT_EQ(f.read(buffer, sizeof(buffer)), 0);
  // At the end read_byte gives 0 as well.
  EXPECT_EQ(f.read_byte(), 0);
}

TEST_F(DiskFileTest, SeekFromEachOrigin) {
  struct Case {
    const char* what;
    int64_t start;
    SeekOrigin origin;
    int64_t offset;
    bool ok;
    int64_t position;  // after the call
  } cases[] = {
      {"end -16", 0, SeekOrigin::end, -16, true, 84},
      {"end 0", 0, SeekOrigin::end, 0, true, 100},
      {"current -10", 50, SeekOrigin::current, -10, true, 40},
      {"current +5", 50, SeekOrigin::current, 5, true, 55},
      {"begin negative", 30, SeekOrigin::begin, -1, false, 30},
      {"current before the start", 30, SeekOrigin::current, -31, false, 30},
  };
  DiskFile f;
  ASSERT_TRUE(f.open(make_file("hundred.bin", std::string(100, 'x')).c_str()));
  for (const Case& c : cases) {
    // Every case starts from its own start position, so one case cannot affect the next.
    ASSERT_TRUE(f.seek(SeekOrigin::begin, c.start));
    EXPECT_EQ(f.seek(c.origin, c.offset), c.ok) << c.what;
    EXPECT_EQ(f.tell(), c.position) << c.what;
  }
  // A failed plain seek reports nothing.
  EXPECT_TRUE(reported_messages().empty());
}

TEST_F(DiskFileTest, SeekOnAClosedFileSucceedsAndFailedSeekOrReportIsFatal) {
  DiskFile closed;
  // A never-opened file reports success for a seek.
  EXPECT_TRUE(closed.seek(SeekOrigin::begin, 10));

  std::string path = make_file("in.bin", "abc");
  DiskFile f;
  ASSERT_TRUE(f.open(path.c_str()));
  try {
    // With reporting on, the failed seek is fatal, and the fatal exit closes the file.
    f.seek_or_report(SeekOrigin::begin, -5);
    FAIL() << "a failed seek must end the process";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.code, kExitFatal);
  }
  EXPECT_FALSE(f.is_open());  // closed by the fatal exit
  ASSERT_TRUE(f.open(path.c_str()));
  f.report_errors = false;
  // With reporting off, the same failed seek only returns false.
  EXPECT_FALSE(f.seek_or_report(SeekOrigin::begin, -5));
}

// The disk takes the first `limit` bytes of the next write and then fails, as
// a full disk does; later writes go through.
uint32_t g_partial_limit = 0;
// Only the first call is limited: it returns min(limit, count), then the limit becomes UINT32_MAX
// so later calls pass the whole count. With limit 3 and 10 bytes asked, 3 go through; the retry
// must write only the other 7.
uint32_t partial_once(uint32_t count) {
  uint32_t limit = g_partial_limit;
  g_partial_limit = UINT32_MAX;
  return limit < count ? limit : count;
}

TEST_F(DiskFileTest, RetryAfterPartialWriteLeavesNoDuplicatedBytes) {
  // 0 takes nothing, 3 takes part of the write, and 9 leaves a single byte for the retry.
  for (uint32_t limit : {0u, 3u, 9u}) {
    std::string path = temp.file("out.bin");
    DiskFile f;
    ASSERT_TRUE(f.create(path.c_str()));
    ASSERT_TRUE(f.write("head-", 5));
    g_partial_limit = limit;
    platform::file_faults().write_limit = partial_once;
    write_retry_answers() = {true};
    EXPECT_TRUE(f.write("0123456789", 10));
    platform::file_faults().write_limit = nullptr;
    ASSERT_TRUE(f.write("-tail", 5));
    ASSERT_TRUE(f.close());
    // No bytes are written twice, so the retry wrote only what the partial write left.
    EXPECT_EQ(temp.contents("out.bin"), "head-0123456789-tail") << "limit " << limit;
    EXPECT_TRUE(write_retry_answers().empty());
  }
}

TEST_F(DiskFileTest, CancelledWriteRetryEndsWithCode5AndDeletesThePartialFile) {
  std::string path = temp.file("out.bin");
  DiskFile f;
  ASSERT_TRUE(f.create(path.c_str()));
  ASSERT_TRUE(f.write("head", 4));
  // Every attempt is cut to half its count, so the retry falls short too and the second answer,
  // Cancel, is reached.
  platform::file_faults().write_limit = [](uint32_t count) { return count / 2; };
  write_retry_answers() = {true, false};  // Retry once, then Cancel
  try {
    f.write("0123456789", 10);
    FAIL() << "Cancel must end the process";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.code, kExitWrite);
  }
  EXPECT_FALSE(file_exists(path.c_str()));
  // The exit code is also kept in exit_status, not only in the exception.
  EXPECT_EQ(exit_status().code, kExitWrite);
  ASSERT_FALSE(reported_messages().empty());
  EXPECT_EQ(reported_messages().back().id, kMsgWriteError);
  EXPECT_EQ(reported_messages().back().arg, path);
}

TEST_F(DiskFileTest, WriteFailureWithoutReportingReturnsQuietly) {
  DiskFile f;
  ASSERT_TRUE(f.create(temp.file("out.bin").c_str()));
  f.report_errors = false;
  // Every write takes nothing, but with reporting off the retry prompt is never shown; a
  // zero-length write still succeeds.
  platform::file_faults().write_limit = [](uint32_t) { return 0u; };
  write_retry_answers() = {true};
  EXPECT_FALSE(f.write("abc", 3));
  EXPECT_TRUE(f.write("", 0));
  EXPECT_EQ(write_retry_answers().size(), 1u);  // never asked
  EXPECT_TRUE(reported_messages().empty());
}

TEST_F(DiskFileTest, FailedOpenAndCreateReportAsTheyShould) {
  // The folder does not exist, so both opening and creating fail.
  std::string missing = temp.file("no-such-folder\\file.bin");
  struct Case {
    bool create;
    int message;
    int32_t code;
  } cases[] = {{false, kMsgCannotOpen, 0}, {true, kMsgCannotCreate, kExitCreate}};
  for (const Case& c : cases) {
    // Reset in each case so the messages and exit code counted are this case's only.
    reset_test_hooks();
    DiskFile f;
    bool ok = c.create ? f.create_or_report(missing.c_str()) : f.open_or_report(missing.c_str());
    EXPECT_FALSE(ok);
    EXPECT_FALSE(f.is_open());
    ASSERT_EQ(reported_messages().size(), 1u);
    EXPECT_EQ(reported_messages()[0].id, c.message);
    EXPECT_EQ(reported_messages()[0].arg, missing);
    EXPECT_EQ(exit_status().code, c.code);
  }
  // The plain forms report nothing.
  reset_test_hooks();
  DiskFile f;
  EXPECT_FALSE(f.open(missing.c_str()));
  EXPECT_FALSE(f.create(missing.c_str()));
  EXPECT_TRUE(reported_messages().empty());
}

TEST_F(DiskFileTest, OpenFailureKeepsThePreviousFile) {
  std::string path = make_file("in.bin", "abc");
  DiskFile f;
  ASSERT_TRUE(f.open(path.c_str()));
  // A failed open leaves the previous file open under its old name.
  EXPECT_FALSE(f.open(temp.file("missing.bin").c_str()));
  EXPECT_TRUE(f.is_open());
  EXPECT_EQ(std::string(f.name), path);
}

TEST_F(DiskFileTest, CloseCountsEveryCall) {
  DiskFile f;
  // Closing a never-opened file succeeds and still counts, so two closes give close_count 2.
  EXPECT_TRUE(f.close());
  ASSERT_TRUE(f.open(make_file("in.bin", "abc").c_str()));
  EXPECT_TRUE(f.close());
  EXPECT_FALSE(open_file_table().contains(&f));
  EXPECT_EQ(f.close_count, 2u);
}

TEST_F(DiskFileTest, FailedCloseIsFatalWhileReporting) {
  std::string path = temp.file("out.bin");
  DiskFile f;
  ASSERT_TRUE(f.create(path.c_str()));
  // With reporting on, a failed close is fatal; the file still leaves the table and the close is
  // counted once.
  platform::file_faults().close_fails = [] { return true; };
  try {
    f.close();
    FAIL() << "a failed close must end the process";
  } catch (const FatalExit& e) {
    EXPECT_EQ(e.code, kExitFatal);
  }
  ASSERT_FALSE(reported_messages().empty());
  EXPECT_EQ(reported_messages().back().id, kMsgCloseError);
  EXPECT_FALSE(open_file_table().contains(&f));
  EXPECT_EQ(f.close_count, 1u);
}

TEST_F(DiskFileTest, FileWhoseCloseFailedDuringCloseAllLeavesTheTableWhenDestroyed) {
  auto f = std::make_unique<DiskFile>();
  ASSERT_TRUE(f->open(make_file("in.bin", "abc").c_str()));
  const DiskFile* address = f.get();
  platform::file_faults().close_fails = [] { return true; };
  // With a failing close, close_all_files returns false and reports nothing, but the entry stays
  // in the table.
  EXPECT_FALSE(close_all_files());
  platform::file_faults().close_fails = nullptr;
  EXPECT_TRUE(open_file_table().contains(address));  // kept, as a failed close must
  EXPECT_FALSE(f->is_open());
  EXPECT_TRUE(reported_messages().empty());
  // Destroying the object removes its entry, so a later fatal exit cannot touch freed memory.
  f.reset();
  // Another fatal exit must not reach the object that is gone.
  EXPECT_FALSE(open_file_table().contains(address));
  // With nothing registered, closing everything succeeds.
  EXPECT_TRUE(close_all_files());
}

TEST_F(DiskFileTest, The257thOpenFileIsNotRegistered) {
  std::vector<std::unique_ptr<DiskFile>> files;
  // One file more than the table has slots; index kSlots - 1 is the last one registered.
  for (int i = 0; i < OpenFileTable::kSlots + 1; i++) {
    files.push_back(std::make_unique<DiskFile>());
    ASSERT_TRUE(files.back()->create(temp.file("f" + std::to_string(i)).c_str())) << i;
  }
  DiskFile& last = *files.back();
  EXPECT_TRUE(open_file_table().contains(files[OpenFileTable::kSlots - 1].get()));
  EXPECT_FALSE(open_file_table().contains(&last));

  // close_all_files deletes every registered created file; the unregistered one stays open and on
  // disk.
  EXPECT_TRUE(close_all_files());
  EXPECT_FALSE(file_exists(temp.file("f0").c_str()));
  EXPECT_FALSE(file_exists(temp.file("f255").c_str()));
  EXPECT_TRUE(last.is_open());
  EXPECT_TRUE(file_exists(temp.file("f256").c_str()));
  files.clear();  // the last one goes now, still open, and is deleted
  EXPECT_FALSE(file_exists(temp.file("f256").c_str()));
}

TEST_F(DiskFileTest, PositionGuardReturnsUnlessTheFileWasClosed) {
  std::string path = make_file("in.bin", std::string(64, 'z'));
  DiskFile f;
  ASSERT_TRUE(f.open(path.c_str()));
  ASSERT_TRUE(f.seek(SeekOrigin::begin, 10));
  {
    // The guard puts the position back to 10 when it goes out of scope.
    PositionGuard guard(f);
    ASSERT_TRUE(f.seek(SeekOrigin::begin, 40));
  }
  EXPECT_EQ(f.tell(), 10);
  // Asking for the size does not move the position.
  EXPECT_EQ(f.file_size(), 64);
  EXPECT_EQ(f.tell(), 10);
  {
    PositionGuard guard(f);
    // The file is closed and reopened while the guard lives, so the guard leaves the new position
    // of 20 alone.
    f.close();
    ASSERT_TRUE(f.open(path.c_str()));
    ASSERT_TRUE(f.seek(SeekOrigin::begin, 20));
  }
  EXPECT_EQ(f.tell(), 20);
}

TEST_F(DiskFileTest, PresizeGivesTheLengthAndRewinds) {
  std::string path = temp.file("big.bin");
  DiskFile f;
  ASSERT_TRUE(f.create(path.c_str()));
  // presize sets the length to 5000 and leaves the position at 0.
  f.presize(5000);
  EXPECT_EQ(f.tell(), 0);
  EXPECT_EQ(f.file_size(), 5000);
  ASSERT_TRUE(f.write("abc", 3));
  ASSERT_TRUE(f.seek(SeekOrigin::begin, 3));
  // set_end cuts the file at the current position, 3, dropping the presized rest.
  ASSERT_TRUE(f.set_end());
  EXPECT_EQ(f.file_size(), 3);
  EXPECT_FALSE(f.is_device());
  EXPECT_TRUE(f.close());
  EXPECT_EQ(temp.contents("big.bin"), "abc");
}

}  // namespace
