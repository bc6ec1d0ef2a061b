// Filter records inside hand-made LZ streams: when the queued filters run,
// on which bytes, and what reaches the output.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/unpack/decode_in_memory.h"
#include "tests/unpack/filter_test_support.h"
#include "tests/unpack/memory_unpack_io.h"
#include "unpack/filter_scheduler.h"
#include "unpack/lz_decoder.h"
#include "unpack/standard_filters.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kWindow = LzStreamBuilder::kWindow;

// XORs every byte of the block with 0x20, in place.
const char* const kFlipCase = R"(
    mov r0, 0
  next:
    cmp r0, r4
    jae done
    xor.b [r0], 0x20
    inc r0
    jmp next
  done:)";

// Keeps the first half of the block.
const char* const kHalve = "shr [0x3c01c], 1";

// Writes what the filter was given over the first 16 bytes of its block:
// the file position (R6), R0, the first word of user data, the use count.
const char* const kReportInputs = R"(
    mov [0], r6
    mov [4], r0
    mov r1, [0x3c040]
    mov [8], r1
    mov r1, [0x3c02c]
    mov [12], r1)";

void for_range(Bytes& v, size_t from, size_t length, const std::function<void(uint8_t&)>& fn) {
  for (size_t i = from; i < from + length; i++) fn(v[i]);
}

void put32(Bytes& v, size_t at, uint32_t x) { store_le32(&v[at], x); }

struct RecordCase {
  const char* name;
  // Writes the stream after its table set and returns the output expected.
  std::function<Bytes(LzStreamBuilder&)> write;
};

// The stream filled to `before` bytes, then program 1 (the increment) over
// `length` bytes `offset` ahead (plus 258 when asked), then filled to
// `after`: the output has the block at `block_start` incremented.
std::function<Bytes(LzStreamBuilder&)> one_increment(size_t before, uint32_t offset, bool plus_258,
                                                     int64_t length, size_t after, size_t block_start) {
  return [=](LzStreamBuilder& s) {
    s.fill_to(before);
    FilterRecord r;
    r.program_code = 1;
    r.offset = offset;
    r.plus_258 = plus_258;
    r.block_length = length;
    r.code = assemble(kIncrement);
    r.write_to(s);
    s.fill_to(after);
    Bytes e = s.out;
    for_range(e, block_start, static_cast<size_t>(length), [](uint8_t& b) { b++; });
    return e;
  };
}

TEST(FilterRecords, QueuedFiltersRunOnCompleteBlocks) {
  const RecordCase cases[] = {
      {"a block just ahead", one_increment(100, 10, false, 50, 400, 110)},
      {"a block 258 and more bytes ahead", one_increment(100, 5, true, 40, 1000, 363)},
      {"two filters chained on one block",
       [](LzStreamBuilder& s) {
         s.fill_to(300);
         FilterRecord a;
         a.program_code = 1;
         a.block_length = 64;
         a.code = assemble(kIncrement);
         a.write_to(s);
         FilterRecord b = a;
         b.program_code = 2;  // program 1, new
         b.code = assemble(kFlipCase);
         b.write_to(s);
         s.fill_to(600);
         Bytes e = s.out;
         for_range(e, 300, 64, [](uint8_t& x) { x = static_cast<uint8_t>((x + 1) ^ 0x20); });
         return e;
       }},
      {"a chain takes the output length of the filter before",
       [](LzStreamBuilder& s) {
         s.fill_to(300);
         FilterRecord a;
         a.program_code = 1;
         a.block_length = 64;
         a.code = assemble(kHalve);
         a.write_to(s);
         FilterRecord b;
         b.program_code = 2;
         b.block_length = 32;
         b.code = assemble(kIncrement);
         b.write_to(s);
         s.fill_to(600);
         Bytes e = s.out;
         for_range(e, 300, 32, [](uint8_t& x) { x++; });
         e.erase(e.begin() + 332, e.begin() + 364);
         return e;
       }},
      {"a block straddling the end of the window",
       one_increment(kWindow - 100, 0, false, 300, kWindow + 1000, kWindow - 100)},
      // Counted from the write position, the start lies past the bytes not
      // yet handed on: it is position 500 of the next pass, not of this one.
      {"a block placed in the next pass through the window",
       one_increment(1000, kWindow - 500, false, 100, kWindow + 2000, kWindow + 500)},
      {"programs, lengths and use counts by number",
       [](LzStreamBuilder& s) {
         s.fill_to(100);
         FilterRecord a;
         a.program_code = 1;
         a.block_length = 16;
         a.registers = {{0, 0xABCD}};
         a.user_data = {1, 2, 3, 4};
         a.code = assemble(kReportInputs);
         a.write_to(s);
         s.fill_to(200);
         FilterRecord again;  // program 0 again: last length, use count 1
         again.offset = 20;
         again.write_to(s);
         s.fill_to(300);
         FilterRecord inc;
         inc.program_code = 2;
         inc.block_length = 10;
         inc.code = assemble(kIncrement);
         inc.write_to(s);
         s.fill_to(400);
         Bytes e = s.out;
         put32(e, 100, 100);
         put32(e, 104, 0xABCD);
         put32(e, 108, 0x04030201);
         put32(e, 112, 0);
         put32(e, 220, 220);
         put32(e, 224, 0);
         put32(e, 228, 0x04030201);  // no user data: the memory keeps the last run's
         put32(e, 232, 1);
         for_range(e, 300, 10, [](uint8_t& b) { b++; });
         return e;
       }},
      {"program code 0 discards the programs and the queued filters",
       [](LzStreamBuilder& s) {
         s.fill_to(100);
         FilterRecord inc;
         inc.program_code = 1;
         inc.block_length = 10;
         inc.code = assemble(kIncrement);
         inc.write_to(s);
         s.fill_to(200);
         FilterRecord discard;  // program 0 is new again
         discard.program_code = 0;
         discard.block_length = 10;
         discard.code = assemble(kFlipCase);
         discard.write_to(s);
         s.fill_to(300);
         FilterRecord last;  // no number: the last program, 0, now the flip
         last.write_to(s);
         s.fill_to(400);
         Bytes e = s.out;
         for_range(e, 200, 10, [](uint8_t& b) { b ^= 0x20; });
         for_range(e, 300, 10, [](uint8_t& b) { b ^= 0x20; });
         return e;
       }},
      {"a standard program runs natively at the block's file position",
       [](LzStreamBuilder& s) {
         s.fill_to(5000);
         FilterRecord r;
         r.program_code = 1;
         r.block_length = 3000;
         r.code = standard_program_stand_in(1);
         r.write_to(s);
         for (int i = 0; i < 300; i++) {
           s.literal(0xE8);
           s.literal(static_cast<uint8_t>(i * 13));
           s.literal(static_cast<uint8_t>(i));
           s.literal(0);
           s.literal(i % 3 == 0 ? 0xFF : 0);
           for (int k = 0; k < 5; k++) s.literal(static_cast<uint8_t>(k * 50 + i));
         }
         s.fill_to(9000);
         Bytes e = s.out;
         Bytes memory(kFilterMemorySize + 4);
         std::copy(e.begin() + 5000, e.begin() + 8000, memory.begin());
         x86_call(memory.data(), 3000, 5000, false);
         std::copy(memory.begin(), memory.begin() + 3000, e.begin() + 5000);
         return e;
       }},
  };
  for (const RecordCase& c : cases) {
    LzStreamBuilder s;
    s.tables();
    const Bytes expected = c.write(s);
    s.end_file();
    for (int32_t chunk : {1 << 30, 7}) {
      const Bytes got = decode_in_memory(s.bits.bytes, static_cast<int64_t>(expected.size()), chunk);
      ASSERT_EQ(got.size(), expected.size()) << c.name << " chunk " << chunk;
      EXPECT_TRUE(got == expected) << c.name << " chunk " << chunk;
      if (got != expected) {
        for (size_t i = 0; i < got.size(); i++) {
          if (got[i] != expected[i]) {
            ADD_FAILURE() << c.name << ": first difference at " << i << " got " << int(got[i]) << " want "
                          << int(expected[i]);
            break;
          }
        }
      }
    }
  }
}

// Filtered output that reaches past the file's size is cut at the size, like
// unfiltered output: the file never grows beyond what its header says.
TEST(FilterRecords, FilteredOutputStopsAtTheFileSize) {
  LzStreamBuilder s;
  s.tables();
  s.fill_to(100);
  FilterRecord r;
  r.program_code = 1;
  r.block_length = 200;
  r.code = assemble(kIncrement);
  r.write_to(s);
  s.fill_to(400);
  s.end_file();
  Bytes expected = s.out;
  for_range(expected, 100, 200, [](uint8_t& b) { b++; });
  for (int64_t size : {150, 100, 299, 300, 301}) {
    const Bytes got = decode_in_memory(s.bits.bytes, size);
    EXPECT_TRUE(got == Bytes(expected.begin(), expected.begin() + size)) << size;
  }
}

// A record the stream cannot go on after ends the file: the bytes before it
// are handed on unfiltered, and nothing runs on a filter left without its
// program.
TEST(FilterRecords, FailedRecordsEndTheFileWithoutRunningAnything) {
  struct Case {
    const char* name;
    FilterRecord record;
  };
  FilterRecord beyond;
  beyond.program_code = 5;
  FilterRecord no_code;
  no_code.program_code = 1;
  no_code.block_length = 10;
  no_code.with_code_length = true;
  no_code.code_length_override = 0;
  FilterRecord huge_code = no_code;
  huge_code.code_length_override = 0x10000;
  const Case cases[] = {{"a program number beyond the list", beyond},
                        {"a code length of 0", no_code},
                        {"a code length of 0x10000", huge_code}};
  for (const Case& c : cases) {
    LzStreamBuilder s;
    s.tables();
    s.fill_to(100);
    c.record.write_to(s);
    s.fill_to(300);
    s.end_file();
    const Bytes got = decode_in_memory(s.bits.bytes, 300);
    EXPECT_TRUE(got == Bytes(s.out.begin(), s.out.begin() + 100)) << c.name;
  }

  // A record cut short by the end of the data.
  LzStreamBuilder cut;
  cut.tables();
  cut.fill_to(50);
  FilterRecord r;
  r.program_code = 1;
  r.block_length = 10;
  r.code = assemble(kIncrement);
  r.write_to(cut);
  Bytes packed = cut.bits.bytes;
  packed.resize(packed.size() - 4);
  EXPECT_TRUE(decode_in_memory(packed, 300) == Bytes(cut.out.begin(), cut.out.begin() + 50));
}

// The program entry a failed record leaves behind has no code: a solid
// continuation that uses its number passes the block through unchanged.
TEST(FilterRecords, AProgramWithoutCodePassesBlocksThrough) {
  LzStreamBuilder s;
  s.tables();
  s.fill_to(100);
  FilterRecord no_code;
  no_code.program_code = 1;
  no_code.block_length = 10;
  no_code.with_code_length = true;
  no_code.write_to(s);
  const Bytes first = s.bits.bytes;
  const size_t first_size = s.out.size();

  s.bits = BitWriter();
  FilterRecord reuse;
  reuse.program_code = 1;
  reuse.block_length = 50;
  reuse.write_to(s);
  FilterRecord inc;
  inc.program_code = 2;
  inc.offset = 60;
  inc.block_length = 20;
  inc.code = assemble(kIncrement);
  inc.write_to(s);
  s.fill_to(400);
  s.end_file();
  Bytes expected = s.out;
  for_range(expected, first_size + 60, 20, [](uint8_t& b) { b++; });

  MemoryUnpackIO io(first);
  LzDecoder decoder(&io);
  decoder.set_up();
  decoder.set_dest_size(static_cast<int64_t>(first_size));
  decoder.decode_file(29, false);
  ASSERT_EQ(io.written.size(), first_size);
  io.set_packed(s.bits.bytes);
  decoder.set_dest_size(static_cast<int64_t>(s.out.size() - first_size));
  decoder.decode_file(29, true);
  EXPECT_TRUE(io.written == expected);
}

// The PPM form carries the same record as decoded characters; a failed
// character fails it.
TEST(FilterRecords, PpmCharactersMakeTheSameRecord) {
  FilterRecord r;
  r.program_code = 1;
  r.offset = 300;
  r.block_length = 77;
  r.registers = {{1, 5}, {6, 0x123456}};
  r.user_data = Bytes(300, 0x41);
  r.code = assemble(kIncrement);
  const std::vector<int> chars = r.as_characters();

  FilterScheduler scheduler;
  size_t at = 0;
  ASSERT_TRUE(scheduler.read_ppm_record([&] { return at < chars.size() ? chars[at++] : -1; }, 1000, 1000));
  EXPECT_EQ(at, chars.size());
  ASSERT_EQ(scheduler.pending_count(), 1);
  const PendingFilter& f = *scheduler.pending(0);
  EXPECT_EQ(f.block_start, 1300u);
  EXPECT_EQ(f.block_length, 77u);
  EXPECT_EQ(f.registers[1], 5u);
  EXPECT_EQ(f.registers[4], 77u);
  EXPECT_EQ(f.registers[6], 0x123456u);
  EXPECT_EQ(f.global_data.length(), 64 + 300);
  EXPECT_EQ(f.global_data[64 + 299], 0x41);
  EXPECT_FALSE(f.skip_once);

  for (size_t cut = 0; cut < chars.size(); cut += 37) {
    FilterScheduler s2;
    size_t i = 0;
    EXPECT_FALSE(s2.read_ppm_record([&] { return i < cut ? chars[i++] : -1; }, 0, 0)) << cut;
  }
}

}  // namespace
