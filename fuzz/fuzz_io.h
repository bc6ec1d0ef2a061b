#pragma once
// The decoder fuzz targets' channel: packed bytes from a copy of exactly the
// stream (so that ASan catches a read past it), handed out at most chunk
// bytes at a time so that refills land anywhere; every unpacked byte is
// touched so that ASan checks the whole range handed on. The round-trip
// targets give the bytes the output must be, and a difference traps.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "unpack/unpack_io.h"

// The read sizes three control bits pick: whole streams, single bytes, and
// sizes that split tables, matches and blocks anywhere.
inline int32_t fuzz_read_chunk(uint32_t bits) {
  static const int32_t chunks[8] = {1 << 30, 1, 3, 16, 100, 4096, 16385, 1 << 30};
  return chunks[bits & 7];
}

class FuzzIO : public UnpackIO {
 public:
  explicit FuzzIO(int32_t chunk) : chunk_(chunk) {}

  void set_stream(const uint8_t* data, size_t size) {
    data_.assign(data, data + size);
    pos_ = 0;
    written = 0;
    expected_ = nullptr;
  }

  // After set_stream: the unpacked bytes must be these, in order, and no
  // more (whether all of them came is the caller's check, with written).
  void expect(const uint8_t* expected, size_t size) {
    expected_ = expected;
    expected_size_ = size;
  }

  int32_t read_packed(uint8_t* buffer, int32_t count) override {
    if (count <= 0) __builtin_trap();
    size_t take = data_.size() - pos_;
    if (take > static_cast<size_t>(count)) take = static_cast<size_t>(count);
    if (take > static_cast<size_t>(chunk_)) take = static_cast<size_t>(chunk_);
    for (size_t i = 0; i < take; i++) buffer[i] = data_[pos_ + i];
    pos_ += take;
    return static_cast<int32_t>(take);
  }

  void write_unpacked(const uint8_t* data, int32_t length) override {
    if (length <= 0) __builtin_trap();
    for (int32_t i = 0; i < length; i++) sum_ += data[i];
    if (expected_ != nullptr && (static_cast<uint64_t>(length) > expected_size_ - written ||
                                 std::memcmp(data, expected_ + written, static_cast<size_t>(length)) != 0))
      __builtin_trap();
    written += static_cast<uint64_t>(length);
  }

  // Bytes unpacked since the last set_stream.
  uint64_t written = 0;

 private:
  std::vector<uint8_t> data_;
  size_t pos_ = 0;
  int32_t chunk_;
  uint32_t sum_ = 0;
  const uint8_t* expected_ = nullptr;
  size_t expected_size_ = 0;
};
