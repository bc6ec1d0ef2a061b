#include "unpack/lz_decoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_hooks.h"
#include "tests/unpack/decode_in_memory.h"
#include "tests/unpack/lz_stream_builder.h"
#include "tests/unpack/memory_unpack_io.h"

namespace {

struct StreamCase {
  const char* name;
  std::function<void(LzStreamBuilder&)> write;
};

// Streams that end properly: the output is exactly the builder's reference,
// whatever the chunking of the input.
TEST(LzDecoder, HandMadeStreamsDecodeToTheirReference) {
  const StreamCase cases[] = {
      {"literals",
       [](LzStreamBuilder& s) {
         for (char c : std::string("hello")) s.literal(c);
       }},
      {"overlapping long match",
       [](LzStreamBuilder& s) {
         for (char c : std::string("abc")) s.literal(c);
         s.match(10, 3);
         s.match(7, 1);
       }},
      {"short matches",
       [](LzStreamBuilder& s) {
         for (int i = 0; i < 300; i++) s.literal(static_cast<uint8_t>(i * 5));
         for (uint32_t d : {1u, 4u, 5u, 9u, 17u, 33u, 65u, 129u, 193u, 256u}) s.short_match(d);
       }},
      {"every short distance at lengths around whole 8-byte steps",
       [](LzStreamBuilder& s) {
         for (int i = 0; i < 40; i++) s.literal(static_cast<uint8_t>(i * 7 + 1));
         for (uint32_t d = 1; d <= 17; d++) {
           for (uint32_t length : {3u, 7u, 8u, 9u, 15u, 16u, 17u, 40u}) {
             s.match(length, d);
             s.literal(static_cast<uint8_t>(d * 16 + length));
           }
         }
       }},
      {"symbol 258 before any match writes nothing, after one repeats it",
       [](LzStreamBuilder& s) {
         s.repeat_last();
         s.literal('x');
         s.literal('y');
         s.match(5, 2);
         s.repeat_last();
         s.short_match(1);
         s.repeat_last();
       }},
      {"recent distances: 259 keeps the order, 262 moves the oldest to the front",
       [](LzStreamBuilder& s) {
         s.fill_to(400);
         s.match(4, 10);
         s.match(4, 20);
         s.match(4, 30);
         s.match(4, 40);
         s.repeat(0, 3);  // 40, order unchanged
         s.repeat(3, 5);  // 10 to the front
         s.repeat(0, 2);  // 10 again
         s.repeat(2, 6);  // 30
         s.repeat(1, 257);
       }},
      {"length grows by one from distance 0x2000 and by two from 0x40000",
       [](LzStreamBuilder& s) {
         s.fill_to(0x40000 + 100);
         s.match(4, 0x1FFF);
         s.match(4, 0x2000);
         s.match(259, 0x3FFFF);
         s.match(5, 0x40000);
         s.match(260, 0x40000 + 77);
       }},
      {"low-distance run code repeats the low part for 16 distances",
       [](LzStreamBuilder& s) {
         s.fill_to(5000);
         s.match(3, 0x235);  // slot >= 10, low part 4
         s.match(3, 0x455, true);
         for (uint32_t i = 0; i < 15; i++) s.match(3, 0x105 + 0x10 * i);
         s.match(3, 0x999);  // the run is over: a low symbol again
       }},
      {"a new table set inside the file, absolute and relative",
       [](LzStreamBuilder& s) {
         s.literal('a');
         s.new_tables();
         s.literal('b');
         s.new_tables(true);
         s.match(3, 2);
         s.fill_to(2000);
         s.match(100, 0x2345);
         s.repeat(1, 20);
       }},
  };
  for (const StreamCase& c : cases) {
    LzStreamBuilder s;
    s.tables();
    c.write(s);
    s.end_file();
    for (int32_t chunk : {1 << 30, 16, 1}) {
      const std::vector<uint8_t> got =
          decode_in_memory(s.bits.bytes, static_cast<int64_t>(s.out.size()), chunk);
      ASSERT_EQ(got.size(), s.out.size()) << c.name << " chunk " << chunk;
      EXPECT_TRUE(got == s.out) << c.name << " chunk " << chunk;
    }
  }
}

// Past the 4 MB window: matches that wrap at the end of the window, on the
// source side and the destination side.
TEST(LzDecoder, MatchesAcrossTheEndOfTheWindow) {
  LzStreamBuilder s;
  s.tables();
  s.fill_to(LzStreamBuilder::kWindow - 5);
  s.match(40, 1000);  // destination wraps
  s.fill_to(LzStreamBuilder::kWindow + 10);
  s.match(200, 50);  // source wraps
  s.match(30, LzStreamBuilder::kWindow - 3);
  s.match(9, 1);
  s.end_file();
  const std::vector<uint8_t> got = decode_in_memory(s.bits.bytes, static_cast<int64_t>(s.out.size()));
  ASSERT_EQ(got.size(), s.out.size());
  EXPECT_TRUE(got == s.out);
}

// A longest match (260 bytes) that ends exactly where the window was last
// handed on fills the window completely; the full window must still be
// handed on, not mistaken for an empty one.
TEST(LzDecoder, ALongestMatchThatFillsTheWindowLosesNothing) {
  LzStreamBuilder s;
  s.tables();
  s.fill_to(LzStreamBuilder::kWindow - 260);
  s.match(260, 0x40000);
  s.fill_to(LzStreamBuilder::kWindow + 1000);
  s.end_file();
  const std::vector<uint8_t> got = decode_in_memory(s.bits.bytes, static_cast<int64_t>(s.out.size()));
  ASSERT_EQ(got.size(), s.out.size());
  EXPECT_TRUE(got == s.out);
}

TEST(LzDecoder, OutputStopsAtTheFileSize) {
  LzStreamBuilder s;
  s.tables();
  s.fill_to(LzStreamBuilder::kWindow * 2 + 5000);
  const std::vector<uint8_t> full = s.out;
  s.end_file();
  const std::vector<uint8_t> got = decode_in_memory(s.bits.bytes, 1000);
  EXPECT_TRUE(got == std::vector<uint8_t>(full.begin(), full.begin() + 1000));

  // Without an end code the decoder stops at the first flush past the size.
  LzStreamBuilder endless;
  endless.tables();
  endless.literal('z');
  for (int i = 0; i < 100000; i++) endless.match(258, 1);
  EXPECT_EQ(decode_in_memory(endless.bits.bytes, 10).size(), 10u);
}

// Each file of a solid run starts reading at its own first byte and keeps
// window, distances and tables; a file that ended with the new-table bit
// makes the next one start with a table set.
TEST(LzDecoder, SolidFilesContinueTheState) {
  for (bool new_table : {false, true}) {
    LzStreamBuilder s;
    s.tables();
    s.fill_to(1000);
    s.match(5, 123);
    s.end_file(new_table);
    const std::vector<uint8_t> first(s.bits.bytes);
    const size_t first_size = s.out.size();
    s.bits = BitWriter();
    if (new_table) s.tables();
    s.repeat(0, 7);  // the distance of the previous file's last match
    s.match(30, 900);
    s.end_file();

    MemoryUnpackIO io(first);
    LzDecoder decoder(&io);
    decoder.set_up();
    decoder.set_dest_size(static_cast<int64_t>(first_size));
    decoder.decode_file(36, false);
    io.set_packed(s.bits.bytes);
    decoder.set_dest_size(static_cast<int64_t>(s.out.size() - first_size));
    decoder.decode_file(36, true);
    ASSERT_EQ(io.written.size(), s.out.size()) << new_table;
    EXPECT_TRUE(io.written == s.out) << new_table;

    // Non-solid again: the same second stream no longer has its tables.
    io.written.clear();
    io.set_packed(s.bits.bytes);
    decoder.decode_file(36, false);
    if (!new_table) {
      EXPECT_NE(io.written, std::vector<uint8_t>(s.out.begin() + first_size, s.out.end()));
    }
  }
}

// Streams that are damaged or use what this decoder does not take: the
// decode ends, within bounds, with at most the size's bytes written.
TEST(LzDecoder, DamagedAndUnsupportedStreamsEndCleanly) {
  struct Case {
    const char* name;
    std::function<std::vector<uint8_t>()> stream;
    size_t expected_size;  // ~0: any size up to the limit
  };
  const size_t kAny = ~size_t{0};
  auto valid = [] {
    LzStreamBuilder s;
    s.tables();
    s.fill_to(5000);
    s.end_file();
    return s;
  };
  const Case cases[] = {
      {"empty input", [] { return std::vector<uint8_t>(); }, 0},
      {"a PPM block header",
       [] {
         return std::vector<uint8_t>{0x80, 0x1F, 0x00, 0x00};
       },
       0},
      {"truncated in the tables",
       [&] {
         auto b = valid().bits.bytes;
         b.resize(100);
         return b;
       },
       0},
      {"truncated in the data",
       [&] {
         auto b = valid().bits.bytes;
         b.resize(b.size() / 2);
         return b;
       },
       kAny},
      {"a filter record without its program code ends the file after the bytes before it",
       [] {
         LzStreamBuilder s;
         s.tables();
         for (char c : std::string("kept")) s.literal(c);
         s.main_symbol(257);
         s.main_symbol('x');
         s.end_file();
         return s.bits.bytes;
       },
       4},
      {"a PPM block after an LZ block",
       [] {
         LzStreamBuilder s;
         s.tables();
         s.literal('q');
         s.main_symbol(256);
         s.bits.put(1, 1);
         s.bits.align();
         s.bits.put(0xFF, 8);
         s.bits.put(0, 16);
         return s.bits.bytes;
       },
       1},
      {"a repeat code as the very first length",
       [] {
         BitWriter w;
         w.put(0, 2);
         // Bit-length symbols 0 to 13 get 4 bits, 16 to 19 get 5: symbol 16 is 11100.
         for (int i = 0; i < 20; i++) w.put(i < 14 ? 4 : i < 16 ? 0 : 5, 4);
         for (int i = 0; i < 40; i++) {
           w.put(28, 5);
           w.put(7, 3);
         }
         for (int i = 0; i < 40; i++) w.put(0xFFFF, 16);
         return w.bytes;
       },
       kAny},
      {"over-subscribed tables",
       [] {
         BitWriter w;
         w.put(0, 2);
         for (int i = 0; i < 20; i++) w.put(1, 4);
         for (int i = 0; i < 2000; i++) w.put(i * 2654435761u >> 7, 16);
         return w.bytes;
       },
       kAny},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> packed = c.stream();
    for (int32_t chunk : {1 << 30, 3}) {
      const std::vector<uint8_t> got = decode_in_memory(packed, 20000, chunk);
      if (c.expected_size == kAny) {
        EXPECT_LE(got.size(), 20000u) << c.name;
      } else {
        EXPECT_EQ(got.size(), c.expected_size) << c.name;
      }
    }
  }
  // Truncated data decodes its good part first (then a few bytes of what
  // lies past the end).
  LzStreamBuilder s = valid();
  std::vector<uint8_t> half = s.bits.bytes;
  half.resize(half.size() / 2);
  const std::vector<uint8_t> got = decode_in_memory(half, 20000);
  ASSERT_GE(got.size(), 80u);
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + 80, s.out.begin()));
}

TEST(LzDecoder, ReadErrorsAndOtherMethodsProduceNothingMore) {
  LzStreamBuilder s;
  s.tables();
  s.fill_to(100000);
  s.end_file();
  EXPECT_TRUE(decode_in_memory(s.bits.bytes, 100000, 1 << 30, 20).empty());
  EXPECT_TRUE(decode_in_memory(s.bits.bytes, 100000, 1 << 30, 36) == s.out);

  MemoryUnpackIO io(s.bits.bytes, 4096);
  io.fail_after_reads(3);
  LzDecoder decoder(&io);
  decoder.set_up();
  decoder.set_dest_size(100000);
  decoder.decode_file(29, false);
  EXPECT_LT(io.written.size(), s.out.size());
  EXPECT_TRUE(std::equal(io.written.begin(), io.written.end(), s.out.begin()));
}

}  // namespace
