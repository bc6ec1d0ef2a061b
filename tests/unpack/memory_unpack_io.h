#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "unpack/unpack_io.h"

// Packed bytes from memory, unpacked bytes to memory. Reads hand out at most
// chunk bytes at a time so that refills happen at awkward places; a read
// error can be set to strike after a number of reads.
class MemoryUnpackIO : public UnpackIO {
 public:
  explicit MemoryUnpackIO(std::vector<uint8_t> packed = {}, int32_t chunk = 1 << 30)
      : packed_(std::move(packed)), chunk_(chunk) {}

  void set_packed(std::vector<uint8_t> packed) {
    packed_ = std::move(packed);
    pos_ = 0;
  }
  void fail_after_reads(int reads) { reads_before_error_ = reads; }
  // How many packed bytes the decoder has taken so far.
  size_t packed_read() const { return pos_; }

  int32_t read_packed(uint8_t* buffer, int32_t count) override {
    if (reads_before_error_ == 0) return -1;
    if (reads_before_error_ > 0) reads_before_error_--;
    const size_t left = packed_.size() - pos_;
    const size_t take = std::min({left, static_cast<size_t>(count), static_cast<size_t>(chunk_)});
    std::copy_n(packed_.begin() + static_cast<std::ptrdiff_t>(pos_), take, buffer);
    pos_ += take;
    return static_cast<int32_t>(take);
  }

  void write_unpacked(const uint8_t* data, int32_t length) override {
    written.insert(written.end(), data, data + length);
  }

  std::vector<uint8_t> written;

 private:
  std::vector<uint8_t> packed_;
  size_t pos_ = 0;
  int32_t chunk_;
  int reads_before_error_ = -1;
};
