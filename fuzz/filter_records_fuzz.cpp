// Filter records inside well-formed LZ streams. The input is a script: a
// header byte (the unpacked size limit in 4 KB units, 0 for no limit; bit 7
// of the next byte decodes the stream a second time as a solid file), then
// commands, each a byte and its operands:
//   0 n bytes...         n literals
//   1 len dist_hi dist_lo  a match
//   2 flags n bytes...   a raw record: flags and n record bytes
//   3 code flags off_hi off_lo len_hi len_lo which  a record for program
//                        number code, the code (when new) one of the seven
//                        standard stand-ins or of three small programs (an
//                        increment of every byte, a halving of the output,
//                        an output reaching past the memory); random code
//                        is the business of the program fuzz target
//   4 n                  n * 64 matches of 257 bytes (to reach the window end)
// The decoder must stay in bounds and write no more than the size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_io.h"
#include "tests/unpack/filter_record_builder.h"
#include "unpack/lz_decoder.h"

namespace {

// Assembled with jaxpack's filter assembler.
const std::vector<uint8_t> kPrograms[3] = {
    {0x4c, 0x02, 0x00, 0x05, 0x19, 0x51, 0x00, 0x83, 0x15, 0x00, 0x05, 0x91, 0x01, 0x00, 0x80, 0x80},
    {0x65, 0x62, 0x7c, 0x00, 0x0f, 0x00, 0x70, 0x04},
    {0x28, 0x01, 0xf0, 0x00, 0x3c, 0x02, 0x03, 0x00, 0x03, 0xff, 0x00, 0x03, 0xe0, 0x00, 0x78, 0x03, 0x84,
     0x04, 0x00},
};

const std::vector<uint8_t>& stand_in(int number) {
  static std::vector<uint8_t> programs[8];
  if (programs[number].empty()) programs[number] = standard_program_stand_in(number);
  return programs[number];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int64_t limit = data[0] == 0 ? (int64_t{1} << 40) : int64_t{data[0]} * 4096;
  const bool twice = data[1] & 0x80;
  size_t at = 2;
  auto next = [&]() -> uint32_t { return at < size ? data[at++] : 0; };

  LzStreamBuilder s;
  s.tables();
  while (at < size && s.out.size() < LzStreamBuilder::kWindow + 0x20000) {
    switch (next() % 5) {
      case 0: {
        for (uint32_t n = next(); n > 0; n--) s.literal(static_cast<uint8_t>(next()));
        break;
      }
      case 1: {
        const uint32_t length = 3 + next();
        const uint32_t distance = 1 + (next() << 8 | next());
        if (length <= 257 && (distance < 0x2000 || length >= 4)) s.match(length, distance);
        break;
      }
      case 2: {
        const uint32_t flags = next();
        const uint32_t n = next();
        s.main_symbol(257);
        s.bits.put((flags & 0xF8) | 7, 8);
        s.bits.put(n, 16);
        for (uint32_t i = 0; i < n; i++) s.bits.put(next(), 8);
        break;
      }
      case 3: {
        FilterRecord r;
        r.program_code = static_cast<int>(next()) - 1;
        const uint32_t flags = next();
        r.offset = next() << 8 | next();
        r.plus_258 = flags & 1;
        const uint32_t length = next() << 8 | next();
        if (flags & 2) r.block_length = length;
        if (flags & 4) r.registers = {{0, next()}, {1, next()}};
        if (flags & 8) r.user_data = {1, 2, 3};
        const uint32_t which = next() % 11;
        if (which >= 1 && which <= 7) {
          r.code = stand_in(static_cast<int>(which));
        } else if (which >= 8) {
          r.code = kPrograms[which - 8];
        }
        r.write_to(s);
        break;
      }
      default: {
        for (uint32_t n = next() * 64; n > 0 && s.out.size() < LzStreamBuilder::kWindow + 0x20000; n--) {
          s.match(257, 1 + n % 1000);
        }
        break;
      }
    }
  }
  s.end_file();

  FuzzIO io(777);
  LzDecoder decoder(&io);
  decoder.set_up();
  decoder.set_dest_size(limit);
  io.set_stream(s.bits.bytes.data(), s.bits.bytes.size());
  decoder.decode_file(29, false);
  if (io.written > static_cast<uint64_t>(limit)) __builtin_trap();
  if (twice) {
    io.set_stream(s.bits.bytes.data(), s.bits.bytes.size());
    decoder.decode_file(29, true);
    if (io.written > static_cast<uint64_t>(limit)) __builtin_trap();
  }
  return 0;
}
