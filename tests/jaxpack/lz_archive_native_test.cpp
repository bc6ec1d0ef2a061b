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
#include "tools/jaxpack/archive_writer.h"
#include "tools/jaxpack/byte_streams.h"
#include "tools/jaxpack/lz_packer.h"
#include "tests/support/sanitized_build.h"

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

Packed write_archive(const std::vector<Bytes>& files, int level, bool solid) {
  jaxpack::MemorySink sink;
  jaxpack::ArchiveOptions options;
  options.solid = solid;
  jaxpack::LzPacker packer(level);
  if (level > 0) options.packer = &packer;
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

// Unpacks every file block in order with the module's decoder and with the
// reference decoder, each keeping its state across the solid ones.
void check_unpacks(const Packed& p, const std::vector<Bytes>& files, int level, bool solid) {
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
      EXPECT_TRUE(reference.decode_file(b.data, b.file.has(kFileSolid), out));
      EXPECT_TRUE(out == want) << "reference decoder";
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
  files.push_back(sample(7000, 9, 2));  // stored: packing would grow it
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

}  // namespace
