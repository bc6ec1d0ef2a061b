#pragma once
#include <cassert>
#include <cstdint>
#include <vector>

#include "unpack/lz_tables.h"

// Bits most significant first, as the decoder reads them.
class BitWriter {
 public:
  void put(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; i--) {
      if (used_ == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> used_);
      used_ = (used_ + 1) & 7;
    }
  }
  void align() { used_ = 0; }

  std::vector<uint8_t> bytes;

 private:
  int used_ = 0;
};

// Hand-made LZ streams for what an encoder would not write on its own. Every
// table set gives all symbols of an alphabet one length (main 9, distance 6,
// low distance and repeat length 5), so a symbol's code is its value. A
// relative set adds 5 to each previous length (main 14, distance 11, ...),
// which also puts the main codes beyond the decoder's quick lookup. The
// builder keeps the bytes the stream must decode to, copying matches one byte
// at a time the plain way, as the reference the decoder is held to.
class LzStreamBuilder {
 public:
  static constexpr uint32_t kWindow = 0x400000;

  // A table set. The bit-length lengths use both escapes of their header:
  // "15 3" for five zeros (symbols 0 to 4), "15 0" for length 15 (symbol 19);
  // symbols 5 to 18 get 4 bits, so bit-length symbol s has code s - 5.
  void tables(bool relative = false) {
    bits.align();
    bits.put(0, 1);
    bits.put(relative ? 1 : 0, 1);
    bits.put(15, 4);
    bits.put(3, 4);
    for (int i = 5; i < 19; i++) bits.put(4, 4);
    bits.put(15, 4);
    bits.put(0, 4);
    for (int i = 0; i < 404; i++) {
      const uint32_t length = relative ? (previous_[i] + 5) & 0xF : i < 299 ? 9 : i < 359 ? 6 : 5;
      assert(length != 0);
      const uint32_t coded = relative ? 5 : length;
      bits.put(coded - 5, 4);
      previous_[i] = static_cast<uint8_t>(length);
    }
    main_bits_ = previous_[0];
    distance_bits_ = previous_[299];
    low_bits_ = previous_[359];
    repeat_bits_ = previous_[376];
  }

  void main_symbol(uint32_t s) { bits.put(s, main_bits_); }
  void literal(uint8_t c) {
    main_symbol(c);
    out.push_back(c);
  }
  // Symbol 256 and the end-of-file bits; new_table makes the next solid file
  // start with a table set.
  void end_file(bool new_table = false) {
    main_symbol(256);
    bits.put(0, 1);
    bits.put(new_table ? 1 : 0, 1);
  }
  // Symbol 256 with a new table set in the same file.
  void new_tables(bool relative = false) {
    main_symbol(256);
    bits.put(1, 1);
    tables(relative);
  }

  // A long match (main symbols 271 to 298). low_repeat writes the low-part
  // run code 16 (the low part must then equal the last one).
  void match(uint32_t length, uint32_t distance, bool low_repeat = false) {
    uint32_t coded = length - 3;
    if (distance >= 0x2000) coded--;
    if (distance >= 0x40000) coded--;
    const int slot = length_slot(coded);
    main_symbol(271 + slot);
    bits.put(coded - lz_tables::kLengthBase[slot], lz_tables::kLengthBits[slot]);
    put_distance(distance, low_repeat);
    shift_in(distance);
    copy(length, distance);
  }

  // Main symbols 259 to 262: recent distance k with a new length.
  void repeat(int k, uint32_t length) {
    const uint32_t distance = recent_[k];
    for (int i = k; i > 0; i--) recent_[i] = recent_[i - 1];
    recent_[0] = distance;
    main_symbol(259 + k);
    const uint32_t coded = length - 2;
    const int slot = length_slot(coded);
    bits.put(slot, repeat_bits_);
    bits.put(coded - lz_tables::kLengthBase[slot], lz_tables::kLengthBits[slot]);
    last_length_ = length;
    last_distance_ = distance;
    copy(length, distance);
  }

  // Main symbols 263 to 270: two bytes at distance 1 to 256.
  void short_match(uint32_t distance) {
    int k = 7;
    while (lz_tables::kShortBase[k] + 1u > distance) k--;
    main_symbol(263 + k);
    bits.put(distance - 1 - lz_tables::kShortBase[k], lz_tables::kShortBits[k]);
    shift_in(distance);
    last_length_ = 2;
    copy(2, distance);
  }

  // Symbol 258: the last match again.
  void repeat_last() {
    main_symbol(258);
    if (last_length_ != 0) copy(last_length_, last_distance_);
  }

  // Output up to total bytes from varied literals and long matches.
  void fill_to(size_t total) {
    while (out.size() < total) {
      const size_t left = total - out.size();
      if (out.size() < 300 || left < 3) {
        literal(static_cast<uint8_t>(out.size() * 7 + out.size() / 251));
      } else {
        const uint32_t length = left > 258 ? 258 : static_cast<uint32_t>(left);
        match(length, 251 + static_cast<uint32_t>(out.size() % 41));
      }
    }
  }

  BitWriter bits;
  std::vector<uint8_t> out;

 private:
  static int length_slot(uint32_t coded) {
    int slot = 27;
    while (lz_tables::kLengthBase[slot] > coded) slot--;
    return slot;
  }

  void put_distance(uint32_t distance, bool low_repeat) {
    const uint32_t d = distance - 1;
    int slot = 59;
    while (lz_tables::kDistance.base[slot] > d) slot--;
    bits.put(slot, distance_bits_);
    const uint32_t extra = d - lz_tables::kDistance.base[slot];
    const uint32_t width = lz_tables::kDistance.bits[slot];
    if (width == 0) return;
    if (slot <= 9) {
      bits.put(extra, width);
      return;
    }
    if (width > 4) bits.put(extra >> 4, width - 4);
    if (low_repeats_ > 0) {
      assert((extra & 15) == last_low_);
      low_repeats_--;
    } else if (low_repeat) {
      assert((extra & 15) == last_low_);
      bits.put(16, low_bits_);
      low_repeats_ = 15;
    } else {
      bits.put(extra & 15, low_bits_);
      last_low_ = extra & 15;
    }
  }

  void shift_in(uint32_t distance) {
    for (int i = 3; i > 0; i--) recent_[i] = recent_[i - 1];
    recent_[0] = distance;
    last_distance_ = distance;
  }

  void copy(uint32_t length, uint32_t distance) {
    last_length_ = length;
    // Distance 0 (a recent distance never set) reads the byte being written,
    // which is the byte a whole window back.
    const size_t back = distance == 0 ? kWindow : distance;
    for (uint32_t i = 0; i < length; i++) {
      const size_t at = out.size();
      // Bytes never written read as zeros, as in a fresh window.
      out.push_back(at >= back ? out[at - back] : 0);
    }
  }

  uint8_t previous_[404] = {};
  int main_bits_ = 9;
  int distance_bits_ = 6;
  int low_bits_ = 5;
  int repeat_bits_ = 5;
  uint32_t recent_[4] = {};
  uint32_t last_distance_ = 0;
  uint32_t last_length_ = 0;
  uint32_t last_low_ = 0;
  int low_repeats_ = 0;
};
