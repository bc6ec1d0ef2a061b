// Security descriptors and alternate streams after a file. Where the file
// system keeps neither (Linux) the blocks must pass without a trace; on the
// Windows NT family (and under Wine) they are restored.
#include <gtest/gtest.h>

#include "extract/extract_driver.h"
#include "extract/ntfs_security_descriptor.h"
#include "extract/ntfs_stream_name.h"
#include "platform/security.h"
#include "runtime/byte_order.h"
#include "runtime/file_operations.h"
#include "runtime/folder_scan.h"
#include "runtime/message_ids.h"
#include "shell/install_archive.h"
#include "tests/extract/archive_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/jaxpack/ntfs_blocks.h"

#ifdef _WIN32
// Last: it declares a function named like the harness's FatalExit.
#include <windows.h>
#endif

namespace {
using namespace fixture;

constexpr int kMsgSecurityNotSet = 996;
constexpr uint32_t kReadOnly = 0x01;
// 2019-07-15 10:20:31 and a fraction: the stream must not move it.
const ArchiveTime kWhen{(39u << 25) | (7u << 21) | (15u << 16) | (10u << 11) | (20u << 5) | 15u, true,
                        1234567};

void put16(std::vector<uint8_t>& v, size_t at, uint16_t x) { store_le16(&v[at], x); }
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) { store_le32(&v[at], x); }

// Self-relative: owner Administrators (S-1-5-32-544) at 20, group SYSTEM
// (S-1-5-18) at 36, DACL at 48 with one ACE that gives Everyone (S-1-1-0)
// full access.
std::vector<uint8_t> everyone_full_access() {
  std::vector<uint8_t> sd = {
      1, 0, 0x04, 0x80, 20,   0,    0,    0,    36, 0, 0, 0, 0,    0, 0, 0, 48, 0, 0, 0,  // header
      1, 2, 0,    0,    0,    0,    0,    5,    32, 0, 0, 0, 0x20, 2, 0, 0,               // owner
      1, 1, 0,    0,    0,    0,    0,    5,    18, 0, 0, 0,                              // group
      2, 0, 28,   0,    1,    0,    0,    0,                                              // ACL header
      0, 0, 20,   0,    0xFF, 0x01, 0x1F, 0x00,               // ACE: allow, size, mask
      1, 1, 0,    0,    0,    0,    0,    1,    0,  0, 0, 0,  // Everyone
  };
  return sd;
}

struct NtfsBlock {
  enum Kind { file, security, stream } kind;
  std::u16string name;  // file name or stream name
  std::string data;     // file data, descriptor or stream content
  uint32_t attributes = kAttributeArchive;
};

std::vector<uint8_t> build(const std::vector<NtfsBlock>& blocks) {
  jaxpack::MemorySink sink;
  jaxpack::ArchiveWriter writer(sink, {});
  EXPECT_TRUE(writer.start());
  for (const NtfsBlock& b : blocks) {
    if (b.kind == NtfsBlock::file) {
      jaxpack::EntryInfo info;
      info.name = b.name;
      info.attributes = b.attributes;
      info.mtime = kWhen;
      jaxpack::MemorySource source(bytes_of(b.data));
      EXPECT_TRUE(writer.add_file(info, source)) << writer.error();
    } else if (b.kind == NtfsBlock::security) {
      EXPECT_TRUE(jaxpack::add_security_block(writer, bytes_of(b.data)));
    } else {
      EXPECT_TRUE(jaxpack::add_stream_block(writer, b.name, bytes_of(b.data)));
    }
  }
  EXPECT_TRUE(writer.finish());
  return sink.bytes;
}

std::string text_of(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }

#ifdef _WIN32
// Whether the file's DACL lets Everyone write its data: the descriptor of
// the archive says so, a new file's default does not.
bool everyone_may_write(const std::wstring& path) {
  std::vector<uint8_t> buffer(4096);
  DWORD needed = 0;
  if (!GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, buffer.data(),
                        static_cast<DWORD>(buffer.size()), &needed))
    return false;
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  if (!GetSecurityDescriptorDacl(buffer.data(), &present, &dacl, &defaulted) || !present || !dacl)
    return false;
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
  bool may_write = false;
  for (DWORD i = 0; i < dacl->AceCount; i++) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    if (!GetAce(dacl, i, reinterpret_cast<void**>(&ace)) || ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE)
      continue;
    if (EqualSid(&ace->SidStart, everyone) && (ace->Mask & FILE_WRITE_DATA)) may_write = true;
  }
  FreeSid(everyone);
  return may_write;
}
#endif

class NtfsExtras : public testing::Test {
 protected:
  void SetUp() override {
    reset_test_hooks();
    test_answers() = TestAnswers{};
  }
  // Wine keeps a stream as a file of its own beside the file, named
  // "file:stream", which the standard library's folder walk cannot step
  // over; the temporary folder's removal would loop on it.
  void TearDown() override {
    for (const char* stream : {"f.txt:extra", "f.txt:second:$DATA", "ro.txt:s", ".\\a:s"})
      delete_file(at_dest(stream).c_str());
  }

  int install(const std::vector<uint8_t>& archive, bool restore_security = true) {
    write_module(module(), archive);
    return run_in(dest().string(), [&] {
      if (restore_security) {
        install_archive(module().c_str());
        return;
      }
      SfxOptions options;
      options.command = 'X';
      options.include_masks.add_text("*");
      options.archive_names.add_text(module().c_str());
      ExtractDriver driver;
      driver.extract_all(options);
    });
  }
  std::string module() const { return tmp.path() + "/setup.exe"; }
  fs::path dest() const { return fs::path(tmp.path()) / "out"; }
  // Whole paths, so that "a:s" is never taken for a drive: at_dest for the
  // file layer, read_at_dest for the standard library.
  std::string at_dest(const std::string& name) const { return dest().string() + "\\" + name; }
  std::string read_at_dest(const std::string& name) const {
    return read_file(fs::path(dest().string() + "/" + name));
  }
  bool exists_at_dest(const std::string& name) const { return file_exists(at_dest(name).c_str()); }
  // Only the module beside the destination.
  std::vector<std::string> beside_dest() const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(tmp.path())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  TempFolder tmp;
};

TEST(StreamName, OnlyAStreamOfTheFileItself) {
  const struct {
    std::u16string name;
    bool safe;
  } cases[] = {
      {u":s", true},
      {u":extra data.txt", true},
      {u":x:$DATA", true},
      {u":x:$data", true},
      {u":\u00e9t\u00e9", true},
      {u":.x.", true},
      {u"", false},
      {u":", false},
      {u"s", false},        // no colon: another file beside this one
      {u"::$DATA", false},  // the file's own data
      {u":..", false},      // dots and spaces are stripped down to "file:"
      {u": . ", false},
      {u":a\\b", false},
      {u":a/b", false},
      {u":\\..\\..\\evil", false},
      {u":/../evil", false},
      {u":C:\\evil", false},
      {u":a:b", false},
      {u":a:$DATA:x", false},
      {u":a:$INDEX_ALLOCATION", false},
      {std::u16string(u":a\0b", 4), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_safe_stream_name(c.name.data(), c.name.size()), c.safe)
        << testing::PrintToString(std::vector<int>(c.name.begin(), c.name.end()));
}

TEST(StreamName, ReadFromLittleEndianUnitsOddByteDropped) {
  const std::vector<uint8_t> field = {':', 0, 's', 0, 0xE9, 0, 'x'};
  char16_t out[8];
  ASSERT_TRUE(read_stream_name(field.data(), field.size(), out, 8));
  EXPECT_EQ(std::u16string(out), u":s\u00e9");
  EXPECT_FALSE(read_stream_name(field.data(), field.size(), out, 3));
}

TEST(SecurityDescriptor, EveryPartInsideItsBytes) {
  const std::vector<uint8_t> good = everyone_full_access();
  EXPECT_TRUE(descriptor_fits(good.data(), good.size()));
  const struct {
    const char* what;
    size_t at;
    int width;  // 1, 2 or 4 bytes; 0: cut the descriptor to at bytes
    uint32_t value;
  } cases[] = {
      {"shorter than its header", 19, 0, 0},
      {"absolute, its offsets taken for pointers", 3, 1, 0x00},
      {"owner past the end", 4, 4, 100},
      {"owner offset wrapping around", 4, 4, 0xFFFFFFF0u},
      {"owner with too many sub-authorities", 21, 1, 16},
      {"group cut by the end", 8, 4, 70},
      {"system ACL past the end", 12, 4, 77},
      {"ACL size past the end", 50, 2, 29},
      {"ACL size below its header", 50, 2, 7},
      {"ACE size past its ACL", 58, 2, 21},
      {"ACE size below its header", 58, 2, 3},
      {"more ACEs than the ACL holds", 52, 2, 2},
      {"last byte missing", 75, 0, 0},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> sd = good;
    if (c.width == 0) sd.resize(c.at);
    if (c.width == 1) sd[c.at] = static_cast<uint8_t>(c.value);
    if (c.width == 2) put16(sd, c.at, static_cast<uint16_t>(c.value));
    if (c.width == 4) put32(sd, c.at, c.value);
    EXPECT_FALSE(descriptor_fits(sd.data(), sd.size())) << c.what;
  }
  // Parts the descriptor leaves out (offset 0) need no room.
  std::vector<uint8_t> bare(good.begin(), good.begin() + 20);
  put32(bare, 4, 0);
  put32(bare, 8, 0);
  put32(bare, 16, 0);
  EXPECT_TRUE(descriptor_fits(bare.data(), bare.size()));
}

TEST_F(NtfsExtras, StreamsAndDescriptorRestored) {
  const int code = install(build({
      {NtfsBlock::file, u"f.txt", "file data"},
      {NtfsBlock::security, u"", text_of(everyone_full_access())},
      {NtfsBlock::stream, u":extra", "stream one"},
      {NtfsBlock::stream, u":second:$DATA", "stream two"},
      {NtfsBlock::file, u"ro.txt", "read only", kAttributeArchive | kReadOnly},
      {NtfsBlock::stream, u":s", "beside a read-only file"},
      {NtfsBlock::file, u"a", "one letter"},
      {NtfsBlock::stream, u":s", "not on drive a:"},
  }));
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(reported_messages().empty());
  EXPECT_EQ(read_at_dest("f.txt"), "file data");
  EXPECT_EQ(read_at_dest("ro.txt"), "read only");

  // The file keeps its attribute and every time as the archive gave it.
  EXPECT_TRUE(get_attributes(at_dest("ro.txt").c_str()) & kReadOnly);
  FoundEntry entry{};
  ASSERT_TRUE(find_entry(at_dest("ro.txt").c_str(), nullptr, &entry));
  LocalTime expected;
  expected.from_dos_time(kWhen.dos_time);
  expected.second++;
  expected.remainder = kWhen.fraction;
  EXPECT_TRUE(equal(entry.mtime, expected)) << entry.mtime.second << " " << entry.mtime.remainder;

  if (!platform::has_ntfs_extras()) {
    EXPECT_EQ(tree(dest()), (std::vector<std::string>{"a", "f.txt", "ro.txt"}));
    return;
  }
  EXPECT_EQ(read_at_dest("f.txt:extra"), "stream one");
  EXPECT_EQ(read_at_dest("f.txt:second:$DATA"), "stream two");
  EXPECT_EQ(read_at_dest("ro.txt:s"), "beside a read-only file");
  EXPECT_EQ(read_at_dest("./a:s"), "not on drive a:");
  EXPECT_EQ(read_at_dest("a"), "one letter");
#ifdef _WIN32
  EXPECT_TRUE(everyone_may_write(fs::path(at_dest("f.txt")).wstring()));
  EXPECT_FALSE(everyone_may_write(fs::path(at_dest("ro.txt")).wstring()));
#endif
}

// A descriptor the system refuses, or one that points outside its own
// bytes, is a warning; without restore_security it is not even tried.
TEST_F(NtfsExtras, DescriptorThatCannotBeSet) {
  std::vector<uint8_t> refused = everyone_full_access();
  refused[0] = 2;  // an unknown revision
  std::vector<uint8_t> outside = everyone_full_access();
  put32(outside, 16, 0x7FFFFFF0);
  const struct {
    const char* what;
    std::vector<uint8_t> descriptor;
    bool restore_security;
    int code_with_extras;
  } cases[] = {
      {"refused by the system", refused, true, 1},
      {"pointing outside", outside, true, 1},
      {"restore_security off", refused, false, 0},
  };
  for (const auto& c : cases) {
    reset_test_hooks();
    fs::remove_all(dest());
    const int code = install(build({{NtfsBlock::file, u"f.txt", "data"},
                                    {NtfsBlock::security, u"", text_of(c.descriptor)},
                                    {NtfsBlock::file, u"g.txt", "later files still come"}}),
                             c.restore_security);
    const bool warned = platform::has_ntfs_extras() && c.code_with_extras == 1;
    EXPECT_EQ(code, platform::has_ntfs_extras() ? c.code_with_extras : 0) << c.what;
    EXPECT_EQ(has_message(kMsgSecurityNotSet, "f.txt"), warned) << c.what;
    EXPECT_EQ(reported_messages().size(), warned ? 1u : 0u) << c.what;
    EXPECT_EQ(read_at_dest("g.txt"), "later files still come") << c.what;
  }
}

TEST_F(NtfsExtras, StreamFailures) {
  RawArchive damaged;
  damaged.add_file("f.txt", "data");
  jaxpack::DataBlockFields stream = damaged.file_fields("STM", "stream content");
  stream.type = kBlockService;
  stream.attributes = 0;
  stream.sub_data = jaxpack::stream_name_field(u":s");
  stream.data_crc ^= 1;
  damaged.add(stream, "stream content");
  damaged.finish();

  const std::u16string too_long = u":" + std::u16string(1020, u'x');
  const struct {
    const char* what;
    std::vector<uint8_t> archive;
    int code_with_extras;
    int message;         // 0: none shown
    const char* absent;  // must not exist in the destination
  } cases[] = {
      {"data failing its CRC", damaged.bytes, 3, 1137, "f.txt:s"},
      {"name reaching out of the folder",
       build({{NtfsBlock::file, u"f.txt", "data"}, {NtfsBlock::stream, u":\\..\\..\\evil", "x"}}), 9,
       kMsgCannotCreate, "evil"},
      {"name of another file", build({{NtfsBlock::file, u"f.txt", "data"}, {NtfsBlock::stream, u"g", "x"}}),
       9, kMsgCannotCreate, "f.txtg"},
      {"name too long for a path",
       build({{NtfsBlock::file, u"f.txt", "data"}, {NtfsBlock::stream, too_long, "x"}}), 3, 0, "f.txt:x"},
  };
  for (const auto& c : cases) {
    reset_test_hooks();
    fs::remove_all(dest());
    const int code = install(c.archive);
    const bool extras = platform::has_ntfs_extras();
    EXPECT_EQ(code, extras ? c.code_with_extras : 0) << c.what;
    EXPECT_EQ(reported_messages().size(), extras && c.message ? 1u : 0u) << c.what;
    if (extras && c.message) {
      ASSERT_FALSE(reported_messages().empty());
      EXPECT_EQ(reported_messages()[0].id, c.message) << c.what;
    }
    EXPECT_EQ(read_at_dest("f.txt"), "data") << c.what;
    EXPECT_FALSE(exists_at_dest(c.absent)) << c.what;
    EXPECT_EQ(beside_dest(), (std::vector<std::string>{"out", "setup.exe"})) << c.what;
  }
}

}  // namespace
