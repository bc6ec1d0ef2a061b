#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "archive/block_format.h"
#include "crypt/crc32.h"
#include "tests/archive/block_walk.h"
#include "tests/jaxpack/lz_reference_decoder.h"
#include "tests/jaxpack/module_decoder.h"
#include "tests/support/sanitized_build.h"
#include "tools/jaxpack/archive_writer.h"
#include "tools/jaxpack/byte_streams.h"
#include "tools/jaxpack/lz_packer.h"
#include "tools/jaxpack/ppm_mixed_packer.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes sample(size_t size, uint32_t seed, int kind) {
  std::mt19937 rng(seed);
  Bytes out;
  static const char* words[] = {"alpha ", "beta ", "gamma\n", "delta ", "(x);\n", "return ", "0x40, ", "}\n"};
  while (out.size() < size) {
    if (kind == 0) {
      const char* w = words[rng() % 8];
      out.insert(out.end(), w, w + std::strlen(w));
    } else if (kind == 1) {
      const uint32_t v = 0x10000 + (rng() % 64) * 16;
      for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
      out.push_back(static_cast<uint8_t>(rng() % 3));
    } else {
      out.push_back(static_cast<uint8_t>(rng()));
    }
  }
  out.resize(size);
  return out;
}

struct Packed {
  Bytes archive;
  std::vector<WalkedBlock> blocks;
};

// Files over 256 KiB stream through the packer in pieces.
constexpr uint64_t kWholeFileBytes = 256 * 1024;

Packed write_archive(const std::vector<Bytes>& files, jaxpack::DataPacker* packer, bool solid) {
  jaxpack::MemorySink sink;
  jaxpack::ArchiveOptions options;
  options.solid = solid;
  options.packer = packer;
  options.whole_file_bytes = kWholeFileBytes;
  jaxpack::ArchiveWriter writer(sink, options);
  EXPECT_TRUE(writer.start());
  for (size_t i = 0; i < files.size(); i++) {
    jaxpack::EntryInfo info;
    info.name = u"f" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + std::u16string(i / 26, u'x');
    jaxpack::MemorySource source(files[i]);
    EXPECT_TRUE(writer.add_file(info, source)) << writer.error();
  }
  EXPECT_TRUE(writer.finish());
  Packed p;
  p.archive = sink.bytes;
  EXPECT_TRUE(walk_blocks(p.archive, p.blocks));
  return p;
}

Packed write_archive(const std::vector<Bytes>& files, int level, bool solid) {
  jaxpack::LzPacker packer(level);
  return write_archive(files, level > 0 ? &packer : nullptr, solid);
}

// Unpacks every file block in order with the module's decoder and with the
// reference decoder, each keeping its state across the solid ones.
// ppm: the stream may hold PPM blocks, which only the module decodes.
void check_unpacks(const Packed& p, const std::vector<Bytes>& files, int level, bool solid,
                   bool ppm = false) {
  ModuleDecoder module;
  lzref::Decoder reference;
  size_t index = 0;
  for (const WalkedBlock& b : p.blocks) {
    if (b.head.type != kBlockFile) continue;
    SCOPED_TRACE("file " + std::to_string(index));
    ASSERT_LT(index, files.size());
    const Bytes& want = files[index];
    EXPECT_EQ(b.file.unpacked_size, want.size());
    EXPECT_EQ(b.file.has(kFileSolid), solid && index > 0);
    EXPECT_EQ(b.file.data_crc, ~crc32_update(0xFFFFFFFF, want.data(), static_cast<uint32_t>(want.size())));
    if (b.file.method == kMethodStored) {
      EXPECT_TRUE(b.data == want);
    } else {
      EXPECT_EQ(b.file.method, 0x30 + level);
      EXPECT_EQ(b.file.unpack_version, 29);
      EXPECT_LT(b.data.size(), want.size() + want.size() / 64 + 64);
      const Bytes unpacked = module.decode(b.data, static_cast<int64_t>(want.size()), b.file.has(kFileSolid),
                                           b.file.unpack_version);
      EXPECT_TRUE(unpacked == want) << "module decoder, " << unpacked.size() << " bytes";
      Bytes out;
      if (!ppm) {
        EXPECT_TRUE(reference.decode_file(b.data, b.file.has(kFileSolid), out));
        EXPECT_TRUE(out == want) << "reference decoder";
      }
    }
    index++;
  }
  EXPECT_EQ(index, files.size());
}

TEST(LzArchive, PackedFilesUnpackWithTheModuleDecoder) {
  const std::vector<Bytes> files = {sample(100000, 1, 0), sample(0, 2, 0), sample(80000, 3, 1),
                                    sample(30000, 4, 2), sample(50000, 5, 0)};
  for (int level = 1; level <= 5; level++) {
    SCOPED_TRACE(level);
    const Packed p = write_archive(files, level, false);
    check_unpacks(p, files, level, false);
    // Incompressible data is stored; the rest is packed.
    int stored = 0;
    for (const auto& b : p.blocks) stored += b.head.type == kBlockFile && b.file.method == kMethodStored;
    EXPECT_EQ(stored, 2);  // the empty file and the random one
  }
}

TEST(LzArchive, SolidRunKeepsPackingEvenWhenAFileGrows) {
  std::vector<Bytes> files;
  files.push_back(sample(7000, 9, 2));  // packed too, though it grows
  for (uint32_t i = 0; i < 40; i++) files.push_back(sample(300 + 97 * i, 10 + i % 3, i % 5 == 4 ? 2 : i % 2));
  files.push_back({});
  files.push_back(sample(sized(9 << 20, 5 << 20), 50, 0));  // past the window, in a solid run
  for (int level : {1, 4}) {
    SCOPED_TRACE(level);
    const Packed p = write_archive(files, level, true);
    check_unpacks(p, files, level, true);
  }
}

TEST(LzArchive, LevelZeroStores) {
  const std::vector<Bytes> files = {sample(5000, 1, 0)};
  const Packed p = write_archive(files, 0, false);
  check_unpacks(p, files, 0, false);
  EXPECT_EQ(p.blocks[1].file.method, kMethodStored);
}

// A solid run is packed as a whole: tiny files that would each grow alone
// are packed together, and incompressible data is packed too, so that a
// second copy of it becomes matches.
TEST(LzArchive, SolidRunPacksTinyAndIncompressibleFiles) {
  std::vector<Bytes> tiny;
  for (uint32_t i = 0; i < 200; i++) {
    const std::string text = "file " + std::to_string(i) + ": the same short note in every file.\n";
    tiny.emplace_back(text.begin(), text.end());
    tiny.back().resize(45, '.');
  }
  const Packed stored = write_archive(tiny, 0, true);
  const Packed packed = write_archive(tiny, 3, true);
  check_unpacks(packed, tiny, 3, true);
  auto data_bytes = [](const Packed& p) {
    size_t total = 0;
    for (const WalkedBlock& b : p.blocks) total += b.data.size();
    return total;
  };
  EXPECT_LT(data_bytes(packed) * 4, data_bytes(stored)) << data_bytes(packed) << " of " << data_bytes(stored);
  EXPECT_LT(packed.archive.size() * 3, stored.archive.size() * 2);

  const Bytes random = sample(1 << 20, 77, 2);
  const std::vector<Bytes> copies = {random, random};
  jaxpack::MixedPackerOptions options;
  jaxpack::MixedPacker mixed(options);
  const Packed twice = write_archive(copies, &mixed, true);
  check_unpacks(twice, copies, 5, true, true);
  EXPECT_LT(twice.archive.size(), random.size() + random.size() / 20);
}

// Large files are read and packed in pieces: streamed LZ and PPM parts
// (PPM after PPM included), a solid file after a streamed one, and a
// stored stream when packing gives up.
TEST(LzArchive, LargeFilesArePackedAsTheyAreRead) {
  const Bytes large = sample((3 << 20) + 12345, 60, 0);
  const Bytes small = sample(3000, 61, 1);
  struct Case {
    std::vector<bool> kinds;  // the mixed packer's parts, PPM true; empty: LZ alone
    bool solid;
  };
  for (const Case& c : {Case{{}, false}, Case{{}, true}, Case{{true, true, false}, true}}) {
    SCOPED_TRACE(c.kinds.size());
    jaxpack::LzPacker lz(1);
    jaxpack::MixedPackerOptions options;
    options.level = 1;
    options.forced_kinds = c.kinds;
    jaxpack::MixedPacker mixed(options);
    const std::vector<Bytes> files = {large, small};
    const Packed p =
        write_archive(files, c.kinds.empty() ? static_cast<jaxpack::DataPacker*>(&lz) : &mixed, c.solid);
    check_unpacks(p, files, 1, c.solid, !c.kinds.empty());
    EXPECT_LT(p.archive.size(), large.size() / 2);
  }
  const Bytes noise = sample((3 << 20) + 7, 62, 2);
  const Packed p = write_archive({noise}, 1, false);
  check_unpacks(p, {noise}, 1, false);
  EXPECT_EQ(p.blocks[1].file.method, kMethodStored);
  // Nothing of the packed stream it gave up is left behind.
  EXPECT_EQ(p.archive.size(), p.blocks.back().position + p.blocks.back().header.size());
}

// Data that says it has `claimed` bytes and turns out to hold others, or
// reports a new time: a file changed while it is packed.
class ChangingSource : public jaxpack::MemorySource {
 public:
  ChangingSource(Bytes data, uint64_t claimed, bool touched)
      : MemorySource(std::move(data)), claimed_(claimed), touched_(touched) {}
  uint64_t expected_size() const override { return claimed_; }
  bool changed() const override { return touched_; }

 private:
  uint64_t claimed_;
  bool touched_;
};

// The archive holds the bytes read, with their CRC, up to the size the file
// had when it was opened, and the writer says the file changed.
TEST(LzArchive, FileChangedWhilePackedIsStoredAsReadAndReported) {
  const Bytes large = sample((2 << 20) + 300000, 70, 0);
  const Bytes next = sample(2000, 71, 0);
  struct Case {
    const char* what;
    size_t claimed;
    size_t actual;
    bool touched;
    int level;
  };
  const size_t big = large.size() - 200000;
  const Case cases[] = {
      {"grew", 3000, 3100, false, 3},
      {"shrank", 3000, 2900, false, 3},
      {"new time", 3000, 3000, true, 0},
      {"large grew", big, big + 150000, false, 1},
      {"large shrank", big, big - 150000, false, 1},
      {"large shrank, stored", big, big - 150000, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes actual(large.begin(), large.begin() + static_cast<std::ptrdiff_t>(c.actual));
    const std::vector<Bytes> want = {
        Bytes(actual.begin(), actual.begin() + static_cast<std::ptrdiff_t>(std::min(c.claimed, c.actual))),
        next};
    jaxpack::MemorySink sink;
    jaxpack::ArchiveOptions options;
    options.solid = true;
    options.whole_file_bytes = kWholeFileBytes;
    jaxpack::LzPacker packer(c.level);
    if (c.level > 0) options.packer = &packer;
    jaxpack::ArchiveWriter writer(sink, options);
    ASSERT_TRUE(writer.start());
    jaxpack::EntryInfo info;
    info.name = u"changing";
    ChangingSource changing(actual, c.claimed, c.touched);
    ASSERT_TRUE(writer.add_file(info, changing)) << writer.error();
    EXPECT_TRUE(writer.last_file_changed());
    info.name = u"next";
    jaxpack::MemorySource steady(next);
    ASSERT_TRUE(writer.add_file(info, steady)) << writer.error();
    EXPECT_FALSE(writer.last_file_changed());
    ASSERT_TRUE(writer.finish());
    Packed p;
    p.archive = sink.bytes;
    ASSERT_TRUE(walk_blocks(p.archive, p.blocks));
    check_unpacks(p, want, c.level, true);
  }
}

}  // namespace
