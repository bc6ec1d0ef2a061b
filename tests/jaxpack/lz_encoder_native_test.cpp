/*
 * Packs generated text, binary, record, random and repetitive data with LzEncoder at levels 1 to 5
 * and unpacks it with the reference decoder, checking that the bytes come back and that the packed
 * size stays under a ratio. Each encoder is paired with its own decoder for a whole run of files,
 * because a solid file continues the state both kept from the file before. The decoder's public
 * counters show whether tables changed inside a file and which match codes were used. A last test
 * checks the lengths from build_code_lengths against the Kraft sum.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/jaxpack/lz_reference_decoder.h"
#include "tests/jaxpack/sample_data.h"
#include "tools/jaxpack/huffman_builder.h"
#include "tools/jaxpack/lz_encoder.h"
#include "tests/support/sanitized_build.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Draws words uniformly from 26 code-like tokens, so repeated tokens give many short, near
// matches.
Bytes text_data(size_t size, uint32_t seed) {
  static const char* words[] = {
      "the ", "window ", "of ",       "distance ",  "match ", "static ", "int ",  "return ", "{\n",
      "}\n",  "const ",  "uint32_t ", "struct ",    "table ", "length ", "(",     ");\n",    "if ",
      "for ", "while ",  "void ",     "#include <", ">\n",    "/* ",     " */\n", "= "};
  std::mt19937 rng(seed);
  Bytes out;
  while (out.size() < size) {
    // The count is taken from the array itself, so a word can be added without changing anything
    // else.
    const char* w = words[rng() % (sizeof words / sizeof *words)];
    out.insert(out.end(), w, w + std::char_traits<char>::length(w));
  }
  // Trims the overshoot of the last word, which may leave it cut off.
  out.resize(size);
  return out;
}

// Records of 16 and 24 bytes with small counters and pointers, like the
// tables of executables: far matches at aligned distances.
Bytes binary_data(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes out;
  // Starts at 0x401000 and grows by 16, 32 or 48 per record, so the first four bytes of each
  // record look like ascending addresses.
  uint32_t counter = 0x401000;
  while (out.size() < size) {
    const uint32_t kind = rng() % 4;
    const size_t record = kind == 0 ? 24 : 16;
    // Layout: bytes 0 to 3 hold the counter little-endian, byte 4 the kind and byte 8 a value from
    // 0 to 7. Bytes 13 and up are random one time in three, and all other bytes are zero.
    for (size_t i = 0; i < record; i++) {
      uint8_t b = 0;
      if (i < 4)
        b = static_cast<uint8_t>(counter >> (8 * i));
      else if (i == 4)
        b = static_cast<uint8_t>(kind);
      else if (i == 8)
        b = static_cast<uint8_t>(rng() % 8);
      else if (i > 12 && rng() % 3 == 0)
        b = static_cast<uint8_t>(rng());
      out.push_back(b);
    }
    counter += 16 * (1 + rng() % 3);
    if (rng() % 64 == 0) {  // an occasional far copy of an earlier stretch
      // from + len never passes the size before the copy, so only bytes that already existed are
      // copied. The length runs from 40 to 439.
      const size_t from = rng() % out.size(), len = std::min<size_t>(out.size() - from, 40 + rng() % 400);
      for (size_t i = 0; i < len; i++) out.push_back(out[from + i]);
    }
  }
  out.resize(size);
  return out;
}

// Picks among a few hundred 16-byte records: matches at multiples of 16.
Bytes record_data(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  // Uses 300 random records from seed + 1. Output is built from whole records, so its matches sit
  // at distances that are multiples of 16.
  const Bytes pool = random_data(16 * 300, seed + 1);
  Bytes out;
  while (out.size() < size) {
    const size_t r = rng() % 300;
    out.insert(out.end(), pool.begin() + 16 * r, pool.begin() + 16 * r + 16);
  }
  out.resize(size);
  return out;
}

Bytes repetitive_data(size_t size) {
  Bytes out(size);
  // Stretches of 1000 bytes alternate: even ones repeat "abcabcabd" with period 9 and odd ones are
  // zeros. For example i=10 gives 'b' and i=1500 gives 0.
  for (size_t i = 0; i < size; i++) out[i] = (i / 1000) % 2 ? 0 : "abcabcabd"[i % 9];
  return out;
}

// With solid true, the same encoder and decoder must be passed as for the file before, since each
// carries its window and tables forward. The packed bytes are returned so callers can measure
// them.
Bytes round_trip(jaxpack::LzEncoder& enc, lzref::Decoder& dec, const Bytes& data, bool solid) {
  const Bytes packed = enc.encode(data.data(), data.size(), solid);
  Bytes out;
  EXPECT_TRUE(dec.decode_file(packed, solid, out));
  EXPECT_EQ(out.size(), data.size());
  EXPECT_TRUE(out == data);
  return packed;
}

struct Case {
  const char* name;
  Bytes data;
  // The value 1e9 for the tiny cases makes the bound meaningless, and empty data skips the check.
  double max_ratio;  // packed size / size must stay below this
};

TEST(LzEncoder, RoundTripsEveryKindOfDataAtEveryLevel) {
  const std::vector<Case> cases = {
      {"empty", {}, 1e9},
      {"one byte", {42}, 1e9},
      {"text", text_data(sized(300000, 60000), 1), 0.35},
      {"binary", binary_data(sized(300000, 60000), 2), 0.5},
      {"random", random_data(sized(200000, 40000), 3), 1.01},
      {"repetitive", repetitive_data(sized(500000, 100000)), 0.01},
  };
  // Each case gets a fresh encoder and decoder and is packed non-solid.
  for (int level = 1; level <= 5; level++) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " level " + std::to_string(level));
      jaxpack::LzEncoder enc({level});
      lzref::Decoder dec;
      const Bytes packed = round_trip(enc, dec, c.data, false);
      if (!c.data.empty()) {
        // For example, 300000 bytes of text at 0.35 must pack to under 105000 bytes.
        EXPECT_LT(static_cast<double>(packed.size()) / c.data.size(), c.max_ratio);
      }
    }
  }
}

TEST(LzEncoder, HigherLevelsPackTighter) {
  const Bytes data = binary_data(400000, 7);
  size_t sizes[6] = {};
  // Only levels 1, 3 and 5 are run, and sizes is indexed by level. Level 5 may tie with level 3.
  for (int level = 1; level <= 5; level += 2) {
    jaxpack::LzEncoder enc({level});
    sizes[level] = enc.encode(data.data(), data.size(), false).size();
  }
  EXPECT_LT(sizes[3], sizes[1]);
  EXPECT_LE(sizes[5], sizes[3]);
}

// Larger than two windows: the buffer slides, far distances reach past
// 0x40000, and tables change many times within one file.
TEST(LzEncoder, FileLargerThanTheWindow) {
  // 3 MiB of text, then 3 MiB of binary, then a copy of the text. The copy lies 6 MiB after its
  // source, past the decoder's 4 MiB (0x400000) window, so it cannot become matches.
  Bytes data = text_data(3 << 20, 11);
  const Bytes bin = binary_data(3 << 20, 12);
  data.insert(data.end(), bin.begin(), bin.end());
  const Bytes again(data.begin(), data.begin() + (3 << 20));  // 6 MB back: out of reach
  data.insert(data.end(), again.begin(), again.end());
  jaxpack::LzEncoder enc({3});
  lzref::Decoder dec;
  const Bytes packed = round_trip(enc, dec, data, false);
  EXPECT_GT(dec.tables_loaded, 3u);
  EXPECT_LT(packed.size(), data.size() / 3);
}

TEST(LzEncoder, UsesEveryMatchCode) {
  Bytes data = binary_data(sized(1 << 20, 1 << 18), 5);
  const Bytes text = text_data(sized(1 << 20, 1 << 18), 6);
  data.insert(data.end(), text.begin(), text.end());
  const Bytes records = record_data(sized(200000, 50000), 8);
  data.insert(data.end(), records.begin(), records.end());
  jaxpack::LzEncoder enc({5});
  lzref::Decoder dec;
  round_trip(enc, dec, data, false);
  // Symbol 257 is the filter code, which the decoder rejects. Symbols 297 and 298 are length slots
  // 26 and 27 (base 192 and 224, plus 3) and need very long matches.
  for (int s = 256; s < 299; s++) {
    if (s == 257) continue;       // filters
    if (s >= 271 + 26) continue;  // the longest length slots need long matches
    EXPECT_GT(dec.main_seen[s], 0u) << "main symbol " << s;
  }
  // Low symbol 16 repeats the last low distance bits for 16 distances, so the encoder must produce
  // such runs.
  EXPECT_GT(dec.low_seen[16], 0u);
}

TEST(LzEncoder, SolidFilesContinueWindowAndTables) {
  std::vector<Bytes> files;
  // Every seventh file from i=3 is empty, and files with i % 11 == 5 are 5000 bytes of binary
  // data.
  for (uint32_t i = 0; i < 60; i++) {
    Bytes f = text_data(200 + i * 37, 100 + i % 5);
    if (i % 7 == 3) f.clear();
    if (i % 11 == 5) f = binary_data(5000, i);
    files.push_back(f);
  }
  for (int level : {1, 5}) {
    jaxpack::LzEncoder solid_enc({level}), plain_enc({level});
    lzref::Decoder solid_dec, plain_dec;
    size_t solid_total = 0, plain_total = 0;
    for (size_t i = 0; i < files.size(); i++) {
      SCOPED_TRACE(i);
      solid_total += round_trip(solid_enc, solid_dec, files[i], i > 0).size();
      plain_total += round_trip(plain_enc, plain_dec, files[i], false).size();
    }
    // A solid run must pack to under half of what the same files take one by one.
    EXPECT_LT(solid_total * 2, plain_total);
  }
  // A non-solid file after a solid run starts afresh.
  jaxpack::LzEncoder enc({3});
  lzref::Decoder dec;
  round_trip(enc, dec, files[1], false);
  round_trip(enc, dec, files[2], true);
  round_trip(enc, dec, files[4], false);
}

TEST(LzEncoder, SmallBlocksSwitchTablesInsideAFile) {
  const Bytes data = text_data(200000, 9);
  // With 4000 as the second option, 200000 bytes of text must bring more than two table loads.
  jaxpack::LzEncoder enc({2, 4000});
  lzref::Decoder dec;
  round_trip(enc, dec, data, false);
  EXPECT_GT(dec.tables_loaded, 2u);
}

// Forty Fibonacci frequencies would need a code about 39 bits deep without a limit, so they force
// lengths down to 15.
TEST(HuffmanBuilder, LimitsLengthsAndKeepsThePrefixProperty) {
  struct Freqs {
    const char* name;
    std::vector<uint32_t> freq;
  };
  std::vector<uint32_t> fib(40);
  fib[0] = fib[1] = 1;
  for (size_t i = 2; i < fib.size(); i++) fib[i] = fib[i - 1] + fib[i - 2];
  const std::vector<Freqs> cases = {{"fibonacci", fib},
                                    {"one used", {0, 0, 9, 0}},
                                    {"none used", {0, 0, 0}},
                                    {"flat", std::vector<uint32_t>(299, 5)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.freq.size());
    std::vector<uint8_t> lengths(n);
    jaxpack::build_code_lengths(c.freq.data(), n, 15, lengths.data());
    double kraft = 0;
    int used = 0;
    for (int i = 0; i < n; i++) {
      EXPECT_LE(lengths[i], 15);
      // Length zero must mark exactly the unused symbols.
      EXPECT_EQ(lengths[i] == 0, c.freq[i] == 0);
      if (lengths[i]) kraft += 1.0 / (1u << lengths[i]), used++;
    }
    EXPECT_LE(kraft, 1.0);
    if (used > 1) {
      // Every term is a power of two no smaller than 2^-15, so the double sum is exact and can be
      // compared with ==. More than one used symbol needs a complete code.
      EXPECT_EQ(kraft, 1.0);
    }
  }
}

}  // namespace
