#include "unpack/bit_reader.h"

#include "runtime/error_reports.h"
#include "runtime/heap_memory.h"

BitReader::BitReader() {
  buffer_ = static_cast<uint8_t*>(mem_alloc(kBufferSize + kPadding));
  if (!buffer_) fatal_out_of_memory();
  // Bits read past the valid bytes are then zeros or stale stream bytes, never
  // heap contents of someone else.
  std::memset(buffer_, 0, kBufferSize + kPadding);
}

BitReader::~BitReader() { mem_free(buffer_); }

void BitReader::load(const uint8_t* data, int32_t size) {
  if (size < 0) size = 0;
  if (size > kBufferSize) size = kBufferSize;
  if (size > 0) std::memcpy(buffer_, data, static_cast<size_t>(size));
  // A short record must not show the bytes of a longer one read before it.
  std::memset(buffer_ + size, 0, static_cast<size_t>(kBufferSize + kPadding - size));
  rewind();
}

uint32_t BitReader::read_number() {
  const uint32_t v = peek16();
  switch (v >> 14) {
    case 0:
      skip_bits(6);
      return (v >> 10) & 0xF;
    case 1:
      if (((v >> 10) & 0xF) != 0) {
        skip_bits(10);
        return (v >> 6) & 0xFF;
      }
      skip_bits(14);
      return 0xFFFFFF00u | ((v >> 2) & 0xFF);
    case 2:
      skip_bits(2);
      return read_bits(16);
    default: {
      skip_bits(2);
      const uint32_t high = read_bits(16);
      return (high << 16) | read_bits(16);
    }
  }
}
