// jaxpack's LZ encoder to this decoder through memory, on the kinds of data
// installers carry, single files and solid runs.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/unpack/memory_unpack_io.h"
#include "tools/jaxpack/lz_encoder.h"
#include "unpack/lz_decoder.h"

namespace {

// Builds deterministic source-like text from the twelve words with a fixed seed, so every run
// encodes the same bytes; about one word in five gets a random lowercase letter after it so
// repeats are not exact, and the final resize cuts the last word to the exact size.
std::vector<uint8_t> text_data(size_t size) {
  static const char* const words[] = {"int ",     "return ", "struct ", "const ", "(void)",  ";\n",
                                      "#define ", "static ", "{\n",     "}\n",    "size_t ", "buffer"};
  std::mt19937 random(7);
  std::vector<uint8_t> data;
  while (data.size() < size) {
    const std::string w = words[random() % 12];
    data.insert(data.end(), w.begin(), w.end());
    if (random() % 5 == 0) data.push_back(static_cast<uint8_t>('a' + random() % 26));
  }
  data.resize(size);
  return data;
}

// Code-like binary: small records with shared opcodes and varying fields.
std::vector<uint8_t> binary_data(size_t size) {
  // Each record takes the first 3 to 8 bytes of op, so the three fixed opcode bytes always lead,
  // and the fields after them vary.
  std::mt19937 random(36);
  std::vector<uint8_t> data;
  while (data.size() < size) {
    const uint8_t op[] = {0x48,
                          0x8B,
                          0x45,
                          static_cast<uint8_t>(random() % 16),
                          0xE8,
                          static_cast<uint8_t>(random()),
                          static_cast<uint8_t>(random() % 4),
                          0,
                          0};
    data.insert(data.end(), op, op + 3 + random() % 6);
  }
  data.resize(size);
  return data;
}

std::vector<uint8_t> random_data(size_t size) {
  // Each byte is the low 8 bits of a seeded 32-bit draw, leaving little for matches to find.
  std::mt19937 random(99);
  std::vector<uint8_t> data(size);
  for (uint8_t& b : data) b = static_cast<uint8_t>(random());
  return data;
}

std::vector<uint8_t> repetitive_data(size_t size) {
  std::vector<uint8_t> data(size, 'A');
  // One marker byte every 4096 bytes breaks the run of 'A'; index 8192 gets 2, and for 1,000,000
  // bytes the last marker, at 999424, is 244, so no cast wraps.
  for (size_t i = 0; i < size; i += 4096) data[i] = static_cast<uint8_t>(i >> 12);
  return data;
}

struct File {
  std::vector<uint8_t> data;
  // True when the file continues the encoder and decoder state left by the file before it.
  bool solid;
};

// Encodes the files in order with one encoder and decodes them with one
// decoder, each file's packed bytes read in chunks of the given size.
void expect_round_trip(const std::vector<File>& files, int level, int32_t chunk, const char* what) {
  // One encoder and one decoder serve all files, so solid files see the window, distances and
  // tables of earlier ones; set_up runs once, before the first file.
  jaxpack::LzEncoderOptions options;
  options.level = level;
  jaxpack::LzEncoder encoder(options);
  MemoryUnpackIO io({}, chunk);
  LzDecoder decoder(&io);
  decoder.set_up();
  for (size_t i = 0; i < files.size(); i++) {
    const File& f = files[i];
    io.set_packed(encoder.encode(f.data.data(), f.data.size(), f.solid));
    // Cleared per file so the check compares only this file's output.
    io.written.clear();
    decoder.set_dest_size(static_cast<int64_t>(f.data.size()));
    // Alternates 36 and 29 on the same decoder state.
    decoder.decode_file(i % 2 ? 29 : 36, f.solid);
    ASSERT_EQ(io.written.size(), f.data.size()) << what << " file " << i;
    ASSERT_TRUE(io.written == f.data) << what << " file " << i;
  }
}

TEST(LzRoundTrip, SingleFilesOfEveryKind) {
  const struct {
    const char* name;
    std::vector<uint8_t> data;
  } cases[] = {
      {"empty", {}},
      {"one byte", {42}},
      {"text", text_data(300000)},
      {"binary", binary_data(300000)},
      {"incompressible", random_data(200000)},
      {"highly repetitive", repetitive_data(1000000)},
  };
  for (const auto& c : cases) {
    // The 1 << 30 chunk exceeds every stream here, so each is read in one piece.
    for (int level : {1, 5}) expect_round_trip({{c.data, false}}, level, 1 << 30, c.name);
  }
  // Five-byte chunks make the decoder refill its input many times mid-stream.
  expect_round_trip({{text_data(100000), false}}, 3, 5, "text read 5 bytes at a time");
}

TEST(LzRoundTrip, AFileLargerThanTheWindow) {
  std::vector<uint8_t> data = text_data(5 << 20);
  const std::vector<uint8_t> tail = binary_data(4 << 20);
  data.insert(data.end(), tail.begin(), tail.end());
  expect_round_trip({{data, false}}, 3, 1 << 30, "9 MiB");
}

TEST(LzRoundTrip, SolidRunsOfManySmallFiles) {
  std::vector<File> files;
  const std::vector<uint8_t> text = text_data(200000);
  for (int i = 0; i < 60; i++) {
    // For i = 1 the slice starts at 2711 and is 37 bytes long; the largest end, 149999 + 2999,
    // stays inside the 200000 bytes, and file 0 is empty and non-solid.
    const size_t start = static_cast<size_t>(i) * 2711 % 150000;
    files.push_back(
        {std::vector<uint8_t>(text.begin() + start, text.begin() + start + i * 37 % 3000), i != 0});
  }
  files.push_back({{}, true});
  files.push_back({binary_data(50000), true});
  files.push_back({text_data(1000), false});  // a non-solid file in between starts afresh
  files.push_back({text_data(2000), true});
  for (int level : {1, 5}) expect_round_trip(files, level, 1 << 30, "solid run");
}

}  // namespace
