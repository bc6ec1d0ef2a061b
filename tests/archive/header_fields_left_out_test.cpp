// Fields the archive writer leaves out because they would say nothing: the
// extended time of a time the DOS time holds whole, and the Unicode name of
// an ASCII name. The module's block parser must read each entry exactly as
// it reads the same entry written with those fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/block_format.h"
#include "tests/archive/block_walk.h"
#include "tools/jaxpack/archive_writer.h"
#include "tools/jaxpack/block_writer.h"
#include "tools/jaxpack/byte_streams.h"
#include "tools/jaxpack/unicode_name_packer.h"

namespace {
using jaxpack::ArchiveOptions;
using jaxpack::ArchiveWriter;
using jaxpack::DataBlockFields;
using jaxpack::EntryInfo;

constexpr uint32_t kNewYear = 0x5A210000;    // 2025-01-01 00:00:00
constexpr uint32_t kAfternoon = 0x5A2E7A3D;  // 2025-01-14 15:17:58

// The name the extraction works with: the wide one when the block has it,
// else the narrow one, which for ASCII is the same characters.
std::u16string effective_name(const FileBlock& file) {
  if (file.has_wide_name()) return file.wide_name;
  std::u16string name;
  for (const char* p = file.name; *p; p++) name.push_back(static_cast<unsigned char>(*p));
  return name;
}

void expect_same_time(const ArchiveTime& a, const ArchiveTime& b, const char* which) {
  EXPECT_EQ(a.dos_time, b.dos_time) << which;
  EXPECT_EQ(a.add_second, b.add_second) << which;
  EXPECT_EQ(a.fraction, b.fraction) << which;
}

// The one file or folder block of an archive that ArchiveWriter wrote.
WalkedBlock written_entry(const EntryInfo& info, bool folder) {
  jaxpack::MemorySink sink;
  ArchiveOptions options;
  options.host_system = kHostUnix;
  ArchiveWriter writer(sink, options);
  jaxpack::MemorySource data({'d', 'a', 't', 'a'});
  EXPECT_TRUE(writer.start());
  EXPECT_TRUE(folder ? writer.add_folder(info) : writer.add_file(info, data));
  EXPECT_TRUE(writer.finish());
  std::vector<WalkedBlock> blocks;
  EXPECT_TRUE(walk_blocks(sink.bytes, blocks));
  EXPECT_EQ(blocks.size(), 3u);
  return blocks.size() == 3 ? blocks[1] : WalkedBlock{};
}

// The same block with every field written: the extended time always, and an
// ASCII name in the packed Unicode form as well.
WalkedBlock fully_written(const WalkedBlock& lean, const EntryInfo& info) {
  DataBlockFields fields;
  fields.flags = static_cast<uint16_t>(lean.file.head.flags & ~(kFileExtendedTime | kFileUnicodeName));
  fields.packed_size = lean.file.packed_size;
  fields.unpacked_size = lean.file.unpacked_size;
  fields.host_system = lean.file.host_system;
  fields.data_crc = lean.file.data_crc;
  fields.unpack_version = lean.file.unpack_version;
  fields.method = lean.file.method;
  fields.attributes = lean.file.attributes;
  fields.mtime = info.mtime;
  fields.extended_time = true;
  const std::string narrow = jaxpack::narrow_fallback_name(info.name);
  fields.name.bytes.assign(narrow.begin(), narrow.end());
  fields.name.bytes.push_back(0);
  const std::vector<uint8_t> packed = jaxpack::pack_unicode_name(info.name, narrow);
  fields.name.bytes.insert(fields.name.bytes.end(), packed.begin(), packed.end());
  fields.name.unicode = true;
  std::vector<uint8_t> bytes(kArchiveSignature, kArchiveSignature + kSignatureSize);
  const std::vector<uint8_t> main = jaxpack::write_main_block({});
  const std::vector<uint8_t> header = jaxpack::write_data_block(fields);
  const std::vector<uint8_t> end = jaxpack::write_end_block({});
  bytes.insert(bytes.end(), main.begin(), main.end());
  bytes.insert(bytes.end(), header.begin(), header.end());
  bytes.insert(bytes.end(), lean.data.begin(), lean.data.end());
  bytes.insert(bytes.end(), end.begin(), end.end());
  std::vector<WalkedBlock> blocks;
  EXPECT_TRUE(walk_blocks(bytes, blocks));
  EXPECT_EQ(blocks.size(), 3u);
  return blocks.size() == 3 ? blocks[1] : WalkedBlock{};
}

TEST(HeaderFieldsLeftOut, ModuleReadsTheSameEntryWithoutThem) {
  struct Case {
    const char* what;
    std::u16string name;
    bool folder;
    ArchiveTime mtime;
    bool extended_time;  // the writer keeps the field
    bool unicode_name;   // the writer keeps the Unicode name
  };
  const Case cases[] = {
      {"even second", u"app\\readme.txt", false, {kNewYear, false, 0}, false, false},
      {"even second, later in the day", u"app\\b.txt", false, {kAfternoon, false, 0}, false, false},
      {"folder at an even second", u"app\\lib", true, {kAfternoon, false, 0}, false, false},
      {"no DOS time (out of its range)", u"old.txt", false, {}, false, false},
      {"odd second", u"app\\odd.txt", false, {kAfternoon, true, 0}, true, false},
      {"odd second, no fraction, folder", u"app\\share", true, {kNewYear, true, 0}, true, false},
      {"fraction", u"app\\ns.txt", false, {kAfternoon, false, 1234567}, true, false},
      {"fraction in its top byte", u"app\\ms.txt", false, {kNewYear, false, 0x120000}, true, false},
      {"odd second and fraction", u"app\\both.txt", false, {kAfternoon, true, 99}, true, false},
      {"name beyond ASCII", u"app\\\u03A9mega.txt", false, {kNewYear, false, 0}, false, true},
      {"name beyond ASCII, fraction", u"\u4E2D\\\u6587.txt", false, {kNewYear, true, 5}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EntryInfo info;
    info.name = c.name;
    info.attributes = c.folder ? 040755 : 0100644;
    info.mtime = c.mtime;
    const WalkedBlock lean = written_entry(info, c.folder);
    const WalkedBlock full = fully_written(lean, info);
    ASSERT_TRUE(lean.crc_ok && full.crc_ok);
    EXPECT_EQ(lean.file.has(kFileExtendedTime), c.extended_time);
    EXPECT_EQ(lean.file.has_wide_name(), c.unicode_name);
    EXPECT_TRUE(full.file.has(kFileExtendedTime) && full.file.has_wide_name());
    EXPECT_EQ(lean.header.size() < full.header.size(), !c.extended_time || !c.unicode_name);

    EXPECT_EQ(effective_name(lean.file), c.name);
    EXPECT_EQ(effective_name(lean.file), effective_name(full.file));
    EXPECT_STREQ(lean.file.name, full.file.name);
    EXPECT_EQ(lean.file.is_folder(), c.folder);
    EXPECT_EQ(lean.file.is_folder(), full.file.is_folder());
    EXPECT_EQ(lean.file.attributes, full.file.attributes);
    EXPECT_EQ(lean.file.dos_mtime, full.file.dos_mtime);
    expect_same_time(lean.file.mtime, c.mtime, "mtime as given");
    expect_same_time(lean.file.mtime, full.file.mtime, "mtime");
    expect_same_time(lean.file.ctime, full.file.ctime, "ctime");
    expect_same_time(lean.file.atime, full.file.atime, "atime");
    expect_same_time(lean.file.arctime, full.file.arctime, "arctime");
    EXPECT_EQ(lean.data, full.data);
  }
}

}  // namespace
