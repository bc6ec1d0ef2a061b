/*
 * Decoder keeps its window, last four distances, last match, low-distance state and tables across
 * decode_file calls, so a solid call continues where the last one ended, while a non-solid call
 * resets that state. decode_file loads tables if none are held and then reads main-table symbols
 * until code 256 ends the file. build turns code lengths into the canonical limits that decode
 * searches. tables_loaded, main_seen and low_seen are public so tests can see what the stream
 * used.
 */
#pragma once
// A plain decoder for the LZ blocks of unpack versions 29 and 36, written
// from the format description alone and kept separate from the module's
// decoder, so that the compressor is checked against an independent reading
// of the format. Whole streams in memory; no filters, no PPM blocks.
#include <cstdint>
#include <vector>

namespace lzref {

// limits[n] is the exclusive upper bound of left-aligned 16-bit codes of length n or less.
// first[n] is where the length-n symbols begin in symbols, which is sorted by length and then by
// value.
struct Table {
  uint32_t limits[16] = {};
  uint32_t first[16] = {};
  std::vector<uint32_t> symbols;
};

// Example: lengths {1,2,2} give limits[1]=0x8000 and first[2]=1, so symbol 0 is code 0 and symbols
// 1 and 2 are codes 10 and 11.
inline void build(Table& t, const uint8_t* lengths, int count) {
  uint32_t per[16] = {};
  t.symbols.assign(count, 0);
  for (int i = 0; i < count; i++) per[lengths[i] & 0xF]++;
  // Unused symbols (length 0) take no code space.
  per[0] = 0;
  uint32_t next[16] = {};
  uint32_t n_acc = 0;
  for (int n = 1; n < 16; n++) {
    n_acc = (n_acc + per[n]) * 2;
    uint32_t l = n_acc << (15 - n);
    // A complete code reaches 0x10000 at its longest length. That is clamped to 0xFFFF, which
    // decode's even-masked value never reaches.
    t.limits[n] = l > 0xFFFF ? 0xFFFF : l;
    t.first[n] = t.first[n - 1] + per[n - 1];
    next[n] = t.first[n];
  }
  for (int i = 0; i < count; i++)
    if (lengths[i] & 0xF) t.symbols[next[lengths[i] & 0xF]++] = i;
}

class Decoder {
 public:
  // Slot widths: 4 slots of 0 bits, 2 each of 1 to 15 bits, 14 of 16 and 12 of 18, 60 in all.
  // dbase_ adds up the spans, for example dbase_[5]=6.
  Decoder() : window_(0x400000, 0) {
    int slot = 0;
    const int per_width[19] = {4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 14, 0, 12};
    for (int w = 0; w < 19; w++)
      for (int k = 0; k < per_width[w]; k++) dbits_[slot++] = w;
    dbase_[0] = 0;
    for (int i = 1; i < 60; i++) dbase_[i] = dbase_[i - 1] + (1u << dbits_[i - 1]);
  }

  // False when the stream is malformed or does not end with the end-of-file
  // code before its bytes run out.
  bool decode_file(const std::vector<uint8_t>& packed, bool solid, std::vector<uint8_t>& out) {
    in_ = packed;
    // Eight zero bytes let peek16 read three bytes past the last one. end_ keeps the real size for
    // overrun checks.
    in_.resize(in_.size() + 8, 0);
    end_ = packed.size();
    byte_ = 0;
    bit_ = 0;
    if (!solid) {
      have_tables_ = false;
      for (auto& d : recent_) d = 0;
      last_length_ = last_distance_ = 0;
      for (auto& p : prev_) p = 0;
      write_pos_ = 0;
    }
    if (!have_tables_ && !load_tables()) return false;
    for (;;) {
      // A position past end_ means the reader has run into the padding.
      if (byte_ > end_) return false;
      uint32_t s = decode(main_);
      main_seen[s]++;
      if (s < 256) {
        put(static_cast<uint8_t>(s), out);
      } else if (s >= 271) {
        int i = s - 271;
        // Example: s=279 gives i=8, so the length is 11 or 12 from one extra bit.
        uint32_t length = kBase[i] + 3 + (kBits[i] ? bits(kBits[i]) : 0);
        uint32_t t = decode(dist_);
        uint32_t distance = dbase_[t] + 1;
        int e = dbits_[t];
        // Slots up to 9 take all their extra bits raw. Wider slots take the high bits raw, shifted
        // by 4, and the low 4 from low_. Low symbol 16 reuses last_low_ for this distance and the
        // next 15.
        if (e > 0) {
          if (t <= 9) {
            distance += bits(e);
          } else {
            if (e > 4) distance += bits(e - 4) << 4;
            if (low_repeats_ > 0) {
              low_repeats_--;
              distance += last_low_;
            } else {
              uint32_t l = decode(low_);
              low_seen[l]++;
              if (l == 16) {
                low_repeats_ = 15;
                distance += last_low_;
              } else {
                distance += l;
                last_low_ = l;
              }
            }
          }
        }
        // Distances from 0x2000 add one to the length, and those from 0x40000 add another.
        if (distance >= 0x2000) length++;
        if (distance >= 0x40000) length++;
        shift_in(distance);
        copy(length, distance, out);
      } else if (s == 256) {
        uint32_t v = peek16();
        bool new_table, new_file;
        // After code 256, bit 15 set means new tables in the same file (one bit read). Otherwise
        // the file ends, and bit 14 says whether new tables follow (two bits read).
        if (v & 0x8000) {
          new_table = true;
          new_file = false;
          skip(1);
        } else {
          new_file = true;
          new_table = (v & 0x4000) != 0;
          skip(2);
        }
        // A file ending with bit 14 set leaves have_tables_ false, so the next solid call loads
        // fresh tables.
        have_tables_ = !new_table;
        if (new_file) return byte_ <= end_;
        if (new_table && !load_tables()) return false;
      } else if (s == 257) {
        return false;  // filters are not produced by the compressor
      } else if (s == 258) {
        // Code 258 repeats the last length and distance, and does nothing before any match.
        if (last_length_ != 0) copy(last_length_, last_distance_, out);
      } else if (s <= 262) {
        // Codes 259 to 262 move recent distance k to the front. They take a length from replen_
        // with base + 2, and no new distance is shifted in.
        int k = s - 259;
        uint32_t distance = recent_[k];
        for (int j = k; j > 0; j--) recent_[j] = recent_[j - 1];
        recent_[0] = distance;
        uint32_t r = decode(replen_);
        uint32_t length = kBase[r] + 2 + (kBits[r] ? bits(kBits[r]) : 0);
        last_distance_ = distance;
        last_length_ = length;
        copy(length, distance, out);
      } else {
        int k = s - 263;
        // Example: s=265 gives k=2, so the distance is 9 to 16 from three bits, with length 2.
        uint32_t distance = kShortBase[k] + 1 + bits(kShortBits[k]);
        shift_in(distance);
        last_length_ = 2;
        copy(2, distance, out);
      }
    }
  }

  // Counters for tests: table loads and the use of each main and low symbol, summed over every
  // call.
  uint32_t tables_loaded = 0;
  uint64_t main_seen[299] = {};
  uint64_t low_seen[17] = {};

 private:
  static constexpr uint32_t kBase[28] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  10,  12,  14,  16,  20,
                                         24, 28, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224};
  static constexpr uint32_t kBits[28] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                         2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
  static constexpr uint32_t kShortBase[8] = {0, 4, 8, 16, 32, 64, 128, 192};
  static constexpr uint32_t kShortBits[8] = {2, 2, 3, 4, 5, 6, 6, 6};

  uint32_t peek16() const {
    // Reads 24 bits and shifts them so the current bit becomes the top of the 16 returned.
    uint32_t v = (in_[byte_] << 16) | (in_[byte_ + 1] << 8) | in_[byte_ + 2];
    return (v >> (8 - bit_)) & 0xFFFF;
  }
  void skip(int n) {
    bit_ += n;
    byte_ += bit_ >> 3;
    bit_ &= 7;
  }
  uint32_t bits(int n) {
    uint32_t v = peek16() >> (16 - n);
    skip(n);
    return v;
  }
  uint32_t decode(const Table& t) {
    // Clearing bit 0 keeps b below a clamped limit of 0xFFFF.
    uint32_t b = peek16() & 0xFFFE;
    int n = 1;
    while (n < 15 && b >= t.limits[n]) n++;
    skip(n);
    // b's offset above the shorter codes, taken down to n bits, counts codes within length n.
    uint32_t index = ((b - t.limits[n - 1]) >> (16 - n)) + t.first[n];
    if (index >= t.symbols.size()) index = 0;
    return t.symbols[index];
  }
  void shift_in(uint32_t distance) {
    recent_[3] = recent_[2];
    recent_[2] = recent_[1];
    recent_[1] = recent_[0];
    recent_[0] = distance;
    last_distance_ = distance;
  }
  void put(uint8_t c, std::vector<uint8_t>& out) {
    window_[write_pos_] = c;
    // The window is a 4 MiB ring, so positions wrap through the mask.
    write_pos_ = (write_pos_ + 1) & 0x3FFFFF;
    out.push_back(c);
  }
  void copy(uint32_t length, uint32_t distance, std::vector<uint8_t>& out) {
    last_length_ = length;
    // Byte-by-byte copying lets a distance shorter than the length repeat bytes just written.
    for (uint32_t i = 0; i < length; i++) put(window_[(write_pos_ - distance) & 0x3FFFFF], out);
  }
  bool load_tables() {
    tables_loaded++;
    // Tables begin on a byte boundary.
    skip((8 - bit_) & 7);
    uint32_t v = peek16();
    if (v & 0x8000) return false;  // PPM
    last_low_ = 0;
    low_repeats_ = 0;
    // With bit 14 clear the old lengths are zeroed, so the deltas below give the lengths
    // themselves. With it set, they change the previous table's lengths.
    if (!(v & 0x4000))
      for (auto& p : prev_) p = 0;
    skip(2);
    uint8_t bl[20] = {};
    for (int i = 0; i < 20;) {
      uint32_t n = bits(4);
      // Lengths are 4 bits each, with 15 as an escape: a following 0 means length 15, and any
      // other z means z+2 zero lengths.
      if (n != 15) {
        bl[i++] = n;
      } else {
        uint32_t z = bits(4);
        if (z == 0) {
          bl[i++] = 15;
        } else {
          for (uint32_t k = 0; k < z + 2 && i < 20; k++) bl[i++] = 0;
        }
      }
    }
    Table bt;
    build(bt, bl, 20);
    uint8_t len[404];
    for (int i = 0; i < 404;) {
      if (byte_ > end_) return false;
      uint32_t s = decode(bt);
      if (s < 16) {
        // Lengths are coded as changes modulo 16.
        len[i] = (s + prev_[i]) & 0xF;
        i++;
      } else if (s < 18) {
        if (i == 0) return false;
        // Codes 16 and 17 repeat the previous length 3 to 10 or 11 to 138 times, and codes 18 and
        // 19 do the same with zeros.
        uint32_t n = s == 16 ? 3 + bits(3) : 11 + bits(7);
        for (uint32_t k = 0; k < n && i < 404; k++, i++) len[i] = len[i - 1];
      } else {
        uint32_t n = s == 18 ? 3 + bits(3) : 11 + bits(7);
        for (uint32_t k = 0; k < n && i < 404; k++) len[i++] = 0;
      }
    }
    have_tables_ = true;
    if (byte_ > end_) return false;
    // The 404 lengths split as 299 main, 60 distance, 17 low and 28 repeat-length.
    build(main_, len, 299);
    build(dist_, len + 299, 60);
    build(low_, len + 359, 17);
    build(replen_, len + 376, 28);
    for (int i = 0; i < 404; i++) prev_[i] = len[i];
    return true;
  }

  std::vector<uint8_t> in_;
  size_t end_ = 0;
  size_t byte_ = 0;
  int bit_ = 0;
  std::vector<uint8_t> window_;
  uint32_t write_pos_ = 0;
  // The last four distances, newest first, which repeat codes 259 to 262 refer to.
  uint32_t recent_[4] = {};
  uint32_t last_distance_ = 0, last_length_ = 0;
  uint32_t last_low_ = 0;
  int low_repeats_ = 0;
  // The last table's lengths, kept as the base for delta-coded ones.
  uint8_t prev_[404] = {};
  bool have_tables_ = false;
  Table main_, dist_, low_, replen_;
  uint32_t dbase_[60];
  int dbits_[60];
};

}  // namespace lzref
