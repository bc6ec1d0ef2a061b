#pragma once
// The decoder fuzz targets' channel: packed bytes from a copy of exactly the
// stream (so that ASan catches a read past it), handed out at most chunk
// bytes at a time so that refills land anywhere; every unpacked byte is
// touched so that ASan checks the whole range handed on.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "unpack/unpack_io.h"

class FuzzIO : public UnpackIO {
 public:
  explicit FuzzIO(int32_t chunk) : chunk_(chunk) {}

  void set_stream(const uint8_t* data, size_t size) {
    data_.assign(data, data + size);
    pos_ = 0;
    written = 0;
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
    written += static_cast<uint64_t>(length);
  }

  // Bytes unpacked since the last set_stream.
  uint64_t written = 0;

 private:
  std::vector<uint8_t> data_;
  size_t pos_ = 0;
  int32_t chunk_;
  uint32_t sum_ = 0;
};
