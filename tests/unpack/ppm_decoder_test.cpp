#include "unpack/ppm_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unpack/memory_unpack_io.h"
#include "tests/unpack/ppm_test_data.h"
#include "tests/unpack/ppm_test_encoder.h"
#include "unpack/lz_input.h"

namespace {

// A PPM decoder reading from memory as the LZ decoder's input would feed it,
// in small reads so that refills fall at odd places.
struct Harness {
  explicit Harness(std::vector<uint8_t> packed, int32_t chunk = 1000) : io(std::move(packed), chunk) {
    input.restart();
    input.fill();
  }
  bool start() { return ppm.start(input, escape); }
  // Up to n bytes; stops at the first -1 and notes it.
  std::vector<uint8_t> decode(size_t n) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < n; i++) {
      const int c = ppm.decode_char();
      if (c < 0) {
        failed = true;
        break;
      }
      out.push_back(static_cast<uint8_t>(c));
    }
    return out;
  }

  MemoryUnpackIO io;
  LzInput input{&io};
  PpmDecoder ppm;
  int escape = 2;
  bool failed = false;
};

struct OrderCase {
  uint8_t code;
  int order;
  const char* kind;
};

class PpmOrderCodes : public testing::TestWithParam<OrderCase> {};

// The order codes 0 to 15 name orders 1 to 16, and 16 to 31 the orders 19
// to 64 in steps of 3: a decoder that read the code differently would lose
// step with the encoder within a few bytes.
TEST_P(PpmOrderCodes, DecodeWithTheNamedOrder) {
  const OrderCase c = GetParam();
  const std::string kind = c.kind;
  const std::vector<uint8_t> data = kind == "text"     ? ppm_test_data::text(100000)
                                    : kind == "binary" ? ppm_test_data::binary(100000)
                                                       : ppm_test_data::noise(20000);
  std::vector<uint8_t> packed;
  PpmModel model;
  append_ppm_block(packed, model, static_cast<uint8_t>(0xA0 | c.code), 1, 0, c.order, data);
  Harness h(packed);
  ASSERT_TRUE(h.start());
  EXPECT_TRUE(h.decode(data.size()) == data);
  EXPECT_EQ(h.input.reader.byte_pos, h.input.input_end);  // read exactly the block
}

INSTANTIATE_TEST_SUITE_P(Codes, PpmOrderCodes,
                         testing::Values(OrderCase{0x01, 2, "noise"}, OrderCase{0x05, 6, "text"},
                                         OrderCase{0x0F, 16, "binary"}, OrderCase{0x10, 19, "text"},
                                         OrderCase{0x1F, 64, "text"}));

TEST(PpmDecoder, LargestArena) {
  const std::vector<uint8_t> data = ppm_test_data::text(5000);
  std::vector<uint8_t> packed;
  PpmModel model;
  append_ppm_block(packed, model, 0xA5, 255, 0, 6, data);
  model.arena.release();
  Harness h(packed);
  ASSERT_TRUE(h.start());
  EXPECT_TRUE(h.decode(data.size()) == data);
}

TEST(PpmDecoder, EscapeByteFromTheHeader) {
  std::vector<uint8_t> packed;
  PpmModel model;
  append_ppm_block(packed, model, 0xE5, 0, 0x7E, 6, {'a', 'b'});
  append_ppm_block(packed, model, 0x80, 0, 0, 6, {'c'});
  Harness h(packed);
  ASSERT_TRUE(h.start());
  EXPECT_EQ(h.escape, 0x7E);
  h.decode(2);
  ASSERT_TRUE(h.start());
  EXPECT_EQ(h.escape, 0x7E);  // a header without the byte keeps it
}

// A header without the new-model bit continues the model with a fresh range
// decoder; without a model there is nothing to continue, and order code 0
// frees the model.
TEST(PpmDecoder, HeaderWithoutNewModel) {
  const std::vector<uint8_t> first = ppm_test_data::text(30000, 11);
  const std::vector<uint8_t> second = ppm_test_data::text(30000, 12);
  std::vector<uint8_t> packed;
  PpmModel model;
  append_ppm_block(packed, model, 0xA3, 0, 0, 4, first);
  append_ppm_block(packed, model, 0x80, 0, 0, 4, second);
  packed.push_back(0xA0);  // order code 0
  packed.push_back(0);
  packed.insert(packed.end(), 4, 0);
  packed.push_back(0x80);  // nothing left to continue
  packed.insert(packed.end(), 4, 0);

  Harness h(packed);
  ASSERT_TRUE(h.start());
  EXPECT_TRUE(h.decode(first.size()) == first);
  ASSERT_TRUE(h.start());
  EXPECT_TRUE(h.decode(second.size()) == second);
  EXPECT_FALSE(h.start());
  EXPECT_EQ(h.ppm.decode_char(), -1);
  EXPECT_FALSE(h.start());

  Harness fresh({0x80, 1, 2, 3, 4});
  EXPECT_FALSE(fresh.start());
  EXPECT_EQ(fresh.ppm.decode_char(), -1);
}

// A stream cut short reads as zeros past its end: the bytes before the cut
// come out right, the input position stops just past the valid bytes (where
// the LZ decoder's refill ends the file), and nothing reads outside memory.
TEST(PpmDecoder, StreamEndingInsideASymbol) {
  const std::vector<uint8_t> data = ppm_test_data::text(120000, 5);
  std::vector<uint8_t> packed;
  PpmModel model;
  append_ppm_block(packed, model, 0xA5, 0, 0, 6, data);
  for (size_t cut : {size_t{3}, size_t{9}, packed.size() / 3, packed.size() - 1}) {
    Harness h({packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(cut)}, 700);
    if (!h.start()) continue;
    const std::vector<uint8_t> got = h.decode(data.size());
    EXPECT_EQ(h.input.reader.byte_pos, h.input.input_end + 1) << cut;
    // Everything decoded before the coder met the cut is right.
    size_t same = 0;
    while (same < got.size() && got[same] == data[same]) same++;
    if (cut > 1000) {
      EXPECT_GT(same, (cut - 100) * 2) << cut;
    }
  }
}

// Damaged streams decode to wrong bytes or stop with -1; they never crash
// (the sanitizer build runs this) and never hang.
TEST(PpmDecoder, DamagedStreams) {
  const std::vector<uint8_t> data = ppm_test_data::text(60000, 9);
  std::vector<uint8_t> packed;
  PpmModel model;
  append_ppm_block(packed, model, 0xA7, 0, 0, 8, data);
  uint32_t seed = 77;
  int stopped = 0;
  for (int round = 0; round < 40; round++) {
    std::vector<uint8_t> damaged = packed;
    const size_t at = 7 + ppm_test_data::next_random(seed) % (damaged.size() - 7);
    damaged[at] ^= static_cast<uint8_t>(1 + ppm_test_data::next_random(seed) % 255);
    if (round % 2) {
      for (size_t i = at; i < damaged.size(); i++)
        damaged[i] = static_cast<uint8_t>(ppm_test_data::next_random(seed));
    }
    Harness h(damaged);
    ASSERT_TRUE(h.start());
    const std::vector<uint8_t> got = h.decode(data.size() + 1000);
    EXPECT_FALSE(got == data);
    stopped += h.failed;
  }
  EXPECT_GT(stopped, 0);
}

}  // namespace
