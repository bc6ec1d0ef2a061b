// PPM blocks inside the LZ decoder's stream: switching between LZ and PPM
// blocks, the escape codes, filter records in PPM form, solid files that
// continue the model, and damaged or short PPM data.
#include <gtest/gtest.h>

#include <vector>

#include "tests/unpack/decode_in_memory.h"
#include "tests/unpack/filter_test_support.h"
#include "tests/unpack/lz_stream_builder.h"
#include "tests/unpack/memory_unpack_io.h"
#include "tests/unpack/ppm_test_data.h"
#include "tests/unpack/ppm_test_encoder.h"
#include "unpack/lz_decoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The characters of a PPM block and the bytes they stand for, appended to a
// shared reference output (so that matches can reach into LZ output before).
struct PpmCharacters {
  PpmCharacters(Bytes& reference, int escape_char = 2) : out(reference), escape(escape_char) {}

  void literal(uint8_t b) {
    chars.push_back(b);
    if (b == escape) chars.push_back(1);
    out.push_back(b);
  }
  void literals(const Bytes& bytes) {
    for (uint8_t b : bytes) literal(b);
  }
  // The escape and a code without a meaning of its own: the escape itself.
  void escape_with(uint8_t code) {
    chars.insert(chars.end(), {static_cast<uint8_t>(escape), code});
    out.push_back(static_cast<uint8_t>(escape));
  }
  void match(uint32_t length, uint32_t distance) {
    const uint32_t d = distance - 2;
    chars.insert(chars.end(),
                 {static_cast<uint8_t>(escape), 4, static_cast<uint8_t>(d >> 16),
                  static_cast<uint8_t>(d >> 8), static_cast<uint8_t>(d), static_cast<uint8_t>(length - 32)});
    copy(length, distance);
  }
  void run(uint32_t length) {
    chars.insert(chars.end(), {static_cast<uint8_t>(escape), 5, static_cast<uint8_t>(length - 4)});
    copy(length, 1);
  }
  void record(const FilterRecord& r) {
    chars.insert(chars.end(), {static_cast<uint8_t>(escape), 3});
    for (int c : r.as_characters()) chars.push_back(static_cast<uint8_t>(c));
  }
  void new_block() { chars.insert(chars.end(), {static_cast<uint8_t>(escape), 0}); }
  void end_file() { chars.insert(chars.end(), {static_cast<uint8_t>(escape), 2}); }

  void copy(uint32_t length, uint32_t distance) {
    for (uint32_t i = 0; i < length; i++) out.push_back(out[out.size() - distance]);
  }

  Bytes& out;
  int escape;
  Bytes chars;
};

// LZ, then PPM with every escape code, then LZ again: one file, one window.
TEST(PpmStream, BlocksOfBothKindsShareTheWindow) {
  LzStreamBuilder s;
  s.tables();
  s.fill_to(2000);
  s.main_symbol(256);  // new tables: a PPM block
  s.bits.put(1, 1);
  s.bits.align();

  PpmCharacters p(s.out);
  p.literals(ppm_test_data::text(20000, 3));
  p.literal(2);  // the escape character as data
  p.match(32, 2);
  p.match(287, 1500);  // back into the LZ block's output
  p.run(4);
  p.run(259);
  p.escape_with(1);
  p.escape_with(7);
  p.literals(ppm_test_data::binary(5000, 4));
  p.new_block();
  PpmModel model;
  append_ppm_block(s.bits.bytes, model, 0xA5, 0, 0, 6, p.chars);

  s.tables();
  s.fill_to(s.out.size() + 3000);
  s.end_file();
  EXPECT_TRUE(decode_in_memory(s.bits.bytes, static_cast<int64_t>(s.out.size()), 777) == s.out);
}

// A PPM block right at the start, another PPM block after the escape and 0
// (here with a new model and escape character), and a filter record in PPM
// form over bytes that come later.
TEST(PpmStream, PpmBlocksAndFilterRecords) {
  Bytes expected;
  Bytes packed;
  PpmModel model;
  PpmCharacters first(expected);
  first.literals(ppm_test_data::text(3000, 5));
  FilterRecord r;
  r.program_code = 1;
  r.offset = 100;
  r.block_length = 64;
  r.code = assemble(kIncrement);
  first.record(r);
  first.literals(ppm_test_data::text(1000, 6));
  first.new_block();
  append_ppm_block(packed, model, 0xA3, 0, 0, 4, first.chars);

  PpmCharacters second(expected, 0x7E);
  second.literals(ppm_test_data::text(2000, 7));
  second.literal(0x7E);
  second.end_file();
  append_ppm_block(packed, model, 0xE8, 1, 0x7E, 9, second.chars);

  for (size_t i = 3100; i < 3164; i++) expected[i]++;
  EXPECT_TRUE(decode_in_memory(packed, static_cast<int64_t>(expected.size())) == expected);
}

// A PPM match names distances of up to 16 MB; positions are taken modulo the
// window, so 4 MB + 3 repeats the last three bytes like distance 3.
TEST(PpmStream, MatchDistanceBeyondTheWindowWrapsAround) {
  Bytes expected;
  Bytes packed;
  PpmModel model;
  PpmCharacters p(expected);
  p.literals(ppm_test_data::text(100, 8));
  const uint32_t d = 0x400000 + 3 - 2;
  p.chars.insert(p.chars.end(), {2, 4, static_cast<uint8_t>(d >> 16), static_cast<uint8_t>(d >> 8),
                                 static_cast<uint8_t>(d), 40 - 32});
  p.copy(40, 3);
  p.literals(ppm_test_data::text(50, 9));
  p.end_file();
  append_ppm_block(packed, model, 0xA3, 0, 0, 4, p.chars);
  EXPECT_TRUE(decode_in_memory(packed, static_cast<int64_t>(expected.size())) == expected);
}

// Solid files keep the model and the escape character: a header without the
// new-model bit continues both. A non-solid file starts with the escape
// character 2 again. After order code 0 there is no model to continue.
TEST(PpmStream, SolidFilesContinueTheModel) {
  PpmModel model;
  Bytes packed[4];
  Bytes expected[4];
  PpmCharacters a(expected[0], 0x41);
  a.literals(ppm_test_data::text(8000, 1));
  a.end_file();
  append_ppm_block(packed[0], model, 0xE5, 0, 0x41, 6, a.chars);
  PpmCharacters b(expected[1], 0x41);
  b.literals(ppm_test_data::text(8000, 2));
  b.end_file();
  append_ppm_block(packed[1], model, 0x80, 0, 0, 6, b.chars);
  PpmCharacters c(expected[2], 2);
  c.literals(ppm_test_data::text(8000, 3));
  c.end_file();
  append_ppm_block(packed[2], model, 0xA1, 0, 0, 2, c.chars);
  packed[2].insert(packed[2].end(), {0xA0, 0x00, 0, 0, 0, 0});  // not reached: the file ended before
  packed[3] = {0xA0, 0x00, 0, 0, 0, 0};                         // order code 0

  MemoryUnpackIO io;
  LzDecoder decoder(&io);
  decoder.set_up();
  const bool solid[4] = {false, true, false, true};
  for (int i = 0; i < 4; i++) {
    io.set_packed(packed[i]);
    io.written.clear();
    decoder.set_dest_size(static_cast<int64_t>(expected[i].size()) + 10);
    decoder.decode_file(36, solid[i]);
    EXPECT_TRUE(io.written == expected[i]) << "file " << i;
  }
  // The model is gone: a header that would continue it fails.
  io.set_packed({0x80, 0, 0, 0, 0, 'x'});
  io.written.clear();
  decoder.set_dest_size(10);
  decoder.decode_file(36, true);
  EXPECT_TRUE(io.written.empty());
}

// Short and damaged PPM data end the file with what was decoded; nothing
// reads or writes outside its memory (the sanitizer build runs this) and the
// output is never longer than the file.
TEST(PpmStream, ShortAndDamagedData) {
  Bytes expected;
  PpmCharacters p(expected);
  p.literals(ppm_test_data::text(60000, 8));
  p.end_file();
  Bytes packed;
  PpmModel model;
  append_ppm_block(packed, model, 0xA7, 0, 0, 8, p.chars);
  const int64_t size = static_cast<int64_t>(expected.size());

  for (size_t cut : {size_t{1}, size_t{6}, size_t{100}, packed.size() / 2, packed.size() * 9 / 10}) {
    const Bytes got =
        decode_in_memory({packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(cut)}, size, 500);
    EXPECT_LT(got.size(), expected.size()) << cut;
    EXPECT_TRUE(
        std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(got.size() / 2), expected.begin()))
        << cut;
  }
  uint32_t seed = 5;
  for (int round = 0; round < 30; round++) {
    Bytes damaged = packed;
    damaged[2 + ppm_test_data::next_random(seed) % (damaged.size() - 2)] ^= 0x10;
    const Bytes got = decode_in_memory(damaged, size);
    EXPECT_LE(got.size(), expected.size());
    EXPECT_FALSE(got == expected) << round;
  }
}

}  // namespace
