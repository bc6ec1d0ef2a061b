#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// Reads little-endian fields from the bytes of one header. The bytes are
// outside input and may end anywhere, even inside a field: a field that
// reaches past the bytes available takes the bytes that are there and zeros
// for the rest, and the cursor remembers that it ran short. The position
// keeps counting past the end so that the layout stays in step; end() gives
// how far the parse got inside the available bytes.
class HeaderCursor {
 public:
  HeaderCursor(const uint8_t* bytes, size_t available) : bytes_(bytes), available_(available) {}

  uint8_t u8() { return static_cast<uint8_t>(take(1)); }
  uint16_t u16() { return static_cast<uint16_t>(take(2)); }
  uint32_t u32() { return static_cast<uint32_t>(take(4)); }

  // Copies count bytes to out (zeros where the header has none).
  void copy(uint8_t* out, size_t count) {
    const size_t have = count <= remaining() ? count : remaining();
    if (have > 0) std::memcpy(out, bytes_ + pos_, have);
    if (have < count) {
      std::memset(out + have, 0, count - have);
      short_ = true;
    }
    pos_ += count;
  }

  void skip(size_t count) {
    if (count > remaining()) short_ = true;
    pos_ += count;
  }

  // The bytes at the position, and how many of them are really there.
  const uint8_t* here() const { return bytes_ + (pos_ < available_ ? pos_ : available_); }
  size_t remaining() const { return pos_ < available_ ? available_ - pos_ : 0; }

  size_t position() const { return pos_; }
  size_t end() const { return pos_ < available_ ? pos_ : available_; }
  bool ran_short() const { return short_; }

 private:
  uint32_t take(size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count; i++) {
      if (pos_ + i < available_) {
        value |= static_cast<uint32_t>(bytes_[pos_ + i]) << (8 * i);
      } else {
        short_ = true;
      }
    }
    pos_ += count;
    return value;
  }

  const uint8_t* bytes_;
  size_t available_;
  size_t pos_ = 0;
  bool short_ = false;
};
