/*
 * Tests SHA-1 against the standard vectors and the plain model. Each parameterised test runs under
 * both engines and is skipped where the processor lacks one. The tests check the exact bytes that
 * the clear flag leaves in the caller's buffer, the single-block transform, the wiping done by
 * sha1_final, and byte-for-byte agreement between the two engines over random splits.
 */
#include "crypt/sha1.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runtime/byte_order.h"
#include "tests/crypt/crypt_test_support.h"
#include "tests/crypt/sha1_reference_model.h"

namespace {

// data is taken by value, so in-place rewriting never reaches the caller's vector. A chunk of 0
// means a single update of everything, and empty data makes no update at all. For example, 1000
// bytes with chunk 63 give 15 updates of 63 bytes and one of 55.
std::string hash_hex(std::vector<uint8_t> data, bool preserve_input, size_t chunk = 0) {
  Sha1Context c;
  sha1_init(c);
  if (chunk == 0) chunk = data.size() ? data.size() : 1;
  for (size_t done = 0; done < data.size(); done += chunk) {
    const size_t n = std::min(chunk, data.size() - done);
    sha1_update(c, data.data() + done, static_cast<uint32_t>(n), preserve_input);
  }
  uint32_t digest[5];
  sha1_final(c, digest, preserve_input);
  return digest_hex(digest);
}

std::vector<uint8_t> bytes_of(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

class Sha1EngineTest : public testing::TestWithParam<Sha1Engine> {
 protected:
  void SetUp() override {
    if (!engine_.ok()) GTEST_SKIP() << "processor lacks " << engine_name(GetParam());
  }
  // The member is built before SetUp runs, and its destructor restores the default engine after
  // each test.
  ScopedSha1Engine engine_{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Engines, Sha1EngineTest,
                         testing::Values(Sha1Engine::kPortable, Sha1Engine::kShaExtensions),
                         [](const auto& info) { return std::string(engine_name(info.param)); });

TEST_P(Sha1EngineTest, Fips180Vectors) {
  struct Case {
    std::string message;
    std::string digest;
  };
  const Case cases[] = {
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const Case& c : cases) {
    for (bool preserve : {true, false}) {
      for (size_t chunk : {size_t{0}, size_t{1}, size_t{63}, size_t{1000}}) {
        // The million-byte message is not fed one byte at a time.
        if (chunk == 1 && c.message.size() > 100000) continue;
        EXPECT_EQ(hash_hex(bytes_of(c.message), preserve, chunk), c.digest)
            << c.message.size() << " bytes, chunk " << chunk << ", preserve " << preserve;
      }
    }
  }
}

// Fill level before the update, update length: which bytes the update may
// rewrite follows from these alone.
struct InPlaceCase {
  uint32_t fill;
  uint32_t length;
};

TEST_P(Sha1EngineTest, ClearFlagRewritesExactlyTheWholeBlocksHashedFromTheCaller) {
  const InPlaceCase cases[] = {
      {0, 0},   {0, 63},  {0, 64},   {0, 127},  {0, 128},  {0, 300},  // from an empty context
      {10, 53}, {10, 54}, {10, 117}, {10, 118}, {10, 250},            // topping up a partial block first
      {63, 64}, {63, 65}, {1, 127},  {1, 128},  {56, 200},
  };
  std::mt19937 rng(7);
  for (const InPlaceCase& c : cases) {
    const std::vector<uint8_t> prefix = random_bytes(rng, c.fill);
    const std::vector<uint8_t> original = random_bytes(rng, c.length);
    for (bool preserve : {true, false}) {
      std::vector<uint8_t> head = prefix, data = original;
      Sha1Context ours;
      sha1_init(ours);
      // The prefix is hashed with the preserve flag set, so it only sets the fill level before the
      // update under test.
      sha1_update(ours, head.data(), c.fill, true);
      sha1_update(ours, data.data(), c.length, preserve);

      std::vector<uint8_t> expected = original;
      // Blocks are hashed straight from the caller's data starting at offset 64 - fill. With fill
      // 10 and length 118 this gives j = 54, and since 54 + 63 < 118, bytes 54..117 are rewritten.
      // With length 117 the test fails and no bytes are rewritten.
      if (!preserve && c.fill + c.length >= 64) {
        for (size_t j = 64 - c.fill; j + 63 < c.length; j += 64)
          model::overwrite_with_tail(expected.data() + j);
      }
      EXPECT_EQ(to_hex(data), to_hex(expected))
          << "fill " << c.fill << " length " << c.length << " preserve " << preserve;

      // The digest is standard whatever the flag did to the caller's bytes.
      std::vector<uint8_t> whole = prefix;
      whole.insert(whole.end(), original.begin(), original.end());
      uint32_t digest[5];
      sha1_final(ours, digest, preserve);
      // The reference digest is taken over the untouched prefix plus the original bytes, hashed
      // with the preserve flag set.
      EXPECT_EQ(digest_hex(digest), hash_hex(whole, true)) << "fill " << c.fill << " length " << c.length;
    }
  }
}

TEST_P(Sha1EngineTest, TwoBlockUpdateLeavesTheSecondBlocksScheduleTail) {
  // The first block went through the context's buffer; the second was hashed
  // where it lies and now holds W[64]..W[79], low byte first.
  std::vector<uint8_t> data(128);
  for (int i = 0; i < 128; i++) data[i] = static_cast<uint8_t>(i * 7 + 1);
  const std::vector<uint8_t> original = data;
  Sha1Context c;
  sha1_init(c);
  sha1_update(c, data.data(), 128, false);

  // With fill 0, the first block is copied into the context's buffer and hashed there, so the
  // caller's first 64 bytes stay as they were.
  EXPECT_EQ(0, std::memcmp(data.data(), original.data(), 64));
  const auto w = model::schedule(original.data() + 64);
  for (int k = 0; k < 16; k++) {
    // The tail words are stored low byte first, so they are read back with load_le32.
    EXPECT_EQ(load_le32(&data[64 + 4 * k]), w[64 + k]) << "word " << k;
  }
}

TEST_P(Sha1EngineTest, TransformOnABlock) {
  std::mt19937 rng(11);
  const std::vector<uint8_t> block = random_bytes(rng, 64);
  model::Hash model;
  model.compress(block.data());

  for (bool preserve : {true, false}) {
    // These are the SHA-1 initial values, the same ones model::Hash starts from.
    uint32_t state[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::vector<uint8_t> b = block;
    sha1_transform(state, b.data(), preserve);
    EXPECT_EQ(0, std::memcmp(state, model.h, sizeof(state))) << "preserve " << preserve;
    std::vector<uint8_t> expected = block;
    if (!preserve) model::overwrite_with_tail(expected.data());
    EXPECT_EQ(to_hex(b), to_hex(expected)) << "preserve " << preserve;
  }
}

TEST_P(Sha1EngineTest, FinalWipesTheContext) {
  std::vector<uint8_t> data = bytes_of("secret password bytes");
  Sha1Context c;
  sha1_init(c);
  sha1_update(c, data.data(), static_cast<uint32_t>(data.size()), true);
  uint32_t digest[5];
  sha1_final(c, digest, true);
  const Sha1Context zero{};
  // A value-initialised context is all zero bytes, and after sha1_final the context must match it
  // exactly.
  EXPECT_EQ(0, std::memcmp(&c, &zero, sizeof(c)));
}

TEST(Sha1Engines, AgreeOnDigestsAndRewrittenBytes) {
  // Random lengths and splits, both flag values: the fast code must leave
  // exactly the bytes the portable code leaves, not just the same digest.
  {
    // The probe has its own scope, so the default engine is back before the rounds begin.
    ScopedSha1Engine probe(Sha1Engine::kShaExtensions);
    if (!probe.ok()) GTEST_SKIP() << "processor lacks the SHA extensions";
  }
  std::mt19937 rng(3);
  for (int round = 0; round < 400; round++) {
    const std::vector<uint8_t> message = random_bytes(rng, rng() % 700);
    std::vector<size_t> cuts;
    for (size_t done = 0; done < message.size();) {
      // Pieces range from 0 to 199 bytes, so zero-length updates can occur, and the last piece is
      // clipped to what remains.
      const size_t n = std::min<size_t>(rng() % 200, message.size() - done);
      cuts.push_back(n);
      done += n;
    }
    // Odd rounds use the preserve flag and even rounds use the clear flag.
    const bool preserve = round % 2;
    std::string digests[2];
    std::vector<uint8_t> results[2];
    int e = 0;
    for (Sha1Engine engine : {Sha1Engine::kPortable, Sha1Engine::kShaExtensions}) {
      ScopedSha1Engine use(engine);
      // Each engine works on a fresh copy of the message, so the bytes each one leaves behind can
      // be compared.
      std::vector<uint8_t> data = message;
      Sha1Context c;
      sha1_init(c);
      size_t done = 0;
      for (size_t n : cuts) {
        sha1_update(c, data.data() + done, static_cast<uint32_t>(n), preserve);
        done += n;
      }
      uint32_t digest[5];
      sha1_final(c, digest, preserve);
      digests[e] = digest_hex(digest);
      results[e++] = data;
    }
    ASSERT_EQ(digests[0], digests[1]) << "round " << round;
    ASSERT_EQ(to_hex(results[0]), to_hex(results[1])) << "round " << round;
  }
}

}  // namespace
