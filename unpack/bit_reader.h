#pragma once
#include <cstdint>
#include <cstring>

#include "runtime/byte_order.h"

// A BitReader's position as one bit count, which the LZ main loop's
// BitBuffer starts from and hands back.
struct BitCursor {
  const uint8_t* buffer;
  uint32_t bit;  // byte position * 8 + bit position

  int32_t byte_pos() const { return static_cast<int32_t>(bit >> 3); }
};

// The LZ main loop's bit buffer over a BitReader's bytes, held in locals so
// that it stays in registers while the loop stores window bytes (which, being
// bytes, could alias any member the compiler would otherwise reload): up to 63 bits of the
// stream left-aligned in one word, topped up without a branch (one 8-byte
// load, then moving on by the whole bytes it added). After refill() at least
// kRefilled bits are there; fields of 1 to 16 bits are read by shifts alone.
// It loads up to 15 bytes past the cursor's position; the buffer's padding
// keeps that in memory.
class BitBuffer {
 public:
  static constexpr uint32_t kRefilled = 56;

  explicit BitBuffer(const BitCursor& at) : buffer_(at.buffer), next_(at.buffer + (at.bit >> 3)) {
    refill();
    skip_bits(at.bit & 7);
  }

  void refill() {
    bits_ |= load_be64(next_) >> count_;
    next_ += (63 - count_) >> 3;
    count_ |= kRefilled;
  }
  uint32_t peek16() const { return static_cast<uint32_t>(bits_ >> 48); }
  void skip_bits(uint32_t n) {
    bits_ <<= n;
    count_ -= n;
  }
  uint32_t read_bits(uint32_t n) {
    const uint32_t value = static_cast<uint32_t>(bits_ >> (64 - n));
    skip_bits(n);
    return value;
  }

  BitCursor cursor() const { return {buffer_, static_cast<uint32_t>(next_ - buffer_) * 8 - count_}; }
  int32_t byte_pos() const { return cursor().byte_pos(); }

 private:
  const uint8_t* buffer_;
  const uint8_t* next_;  // the first byte not yet in bits_
  uint64_t bits_ = 0;    // below the count_ valid bits: zeros or the stream's next bits
  uint32_t count_ = 0;
};

// Bits of a packed stream, most significant bit first, out of a 32 KB buffer.
// The reader owns the buffer; what fills it (the LZ decoder's refill from the
// data channel, or a copy of a filter record or program) is the owner's job.
//
// Reads never check the end of the valid bytes: callers refill ahead of need
// and a damaged stream may run a few bytes past its end. kPadding zeroed bytes
// behind the buffer keep every such read in memory; the bounds of how far a
// caller may overrun are stated where it overruns.
class BitReader {
 public:
  static constexpr int32_t kBufferSize = 0x8000;
  static constexpr int32_t kPadding = 64;

  // Running out of memory for the buffer is fatal.
  BitReader();
  ~BitReader();
  BitReader(const BitReader&) = delete;
  BitReader& operator=(const BitReader&) = delete;

  uint8_t* buffer() { return buffer_; }

  // Copies up to kBufferSize bytes into the buffer and starts reading at its
  // first byte (the filter record and program readers).
  void load(const uint8_t* data, int32_t size);

  void rewind() {
    byte_pos = 0;
    bit_pos = 0;
  }

  // The next 16 bits, not consumed. One unaligned big-endian load of four
  // bytes: the 24 bits the stream format peeks at plus one byte of slack.
  uint32_t peek16() const { return ((load_be32(buffer_ + byte_pos) << bit_pos) >> 16) & 0xFFFF; }

  // n from 0 to 16.
  void skip_bits(uint32_t n) {
    const uint32_t bits = static_cast<uint32_t>(bit_pos) + n;
    byte_pos += static_cast<int32_t>(bits >> 3);
    bit_pos = static_cast<int32_t>(bits & 7);
  }

  void align_to_byte() { skip_bits((8 - static_cast<uint32_t>(bit_pos)) & 7); }

  // A field of n bits, n from 1 to 16.
  uint32_t read_bits(uint32_t n) {
    const uint32_t value = peek16() >> (16 - n);
    skip_bits(n);
    return value;
  }

  // The variable-length numbers of filter records and programs: 4, 8, 16 or
  // 32 bits behind a two-bit tag, with a short form for -256 to -1.
  uint32_t read_number();

  BitCursor cursor() const {
    return {buffer_, static_cast<uint32_t>(byte_pos) * 8 + static_cast<uint32_t>(bit_pos)};
  }
  void set_cursor(const BitCursor& c) {
    byte_pos = static_cast<int32_t>(c.bit >> 3);
    bit_pos = static_cast<int32_t>(c.bit & 7);
  }

  int32_t byte_pos = 0;  // may run a few bytes past the valid ones, see above
  int32_t bit_pos = 0;   // 0 to 7: bits of the current byte already taken

 private:
  uint8_t* buffer_;
};
