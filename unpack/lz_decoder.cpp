#include "unpack/lz_decoder.h"

#include <cstring>

#include "runtime/error_reports.h"
#include "runtime/heap_memory.h"
#include "unpack/lz_tables.h"

namespace {
// The window is handed on once fewer free bytes than this remain before the
// flush position. It must exceed the longest step of the main loop (an LZ
// match of 260 bytes, a PPM match of 287): with a margin equal to the longest
// step, a step of exactly that length would bring the write position onto the
// flush position, and a full window would then look like an empty one and be
// overwritten without being handed on.
constexpr uint32_t kFlushMargin = 300;
// Literals decoded after the first one of a pass without the loop checks:
// five codes of at most 15 bits take under 10 bytes, well within the refill
// margin, and 5 bytes of output stay within the flush margin.
constexpr int kLiteralRun = 4;
// Bytes behind the window's end: a match's last few bytes are written as one
// 8-byte word that puts back what it does not copy, and that word may reach
// past the end.
constexpr uint32_t kWindowSlack = 8;

// Writes the first n (1 to 7) bytes of word to out and leaves the 8 - n bytes
// after them as they are.
inline void store_partial(uint8_t* out, uint64_t word, uint32_t n) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint64_t old;
  std::memcpy(&old, out, 8);
  const uint64_t mask = ~uint64_t{0} >> (64 - 8 * n);
  word = (word & mask) | (old & ~mask);
  std::memcpy(out, &word, 8);
#else
  for (uint32_t i = 0; i < n; i++, word >>= 8) out[i] = static_cast<uint8_t>(word);
#endif
}
}  // namespace

LzDecoder::LzDecoder(UnpackIO* io) : io_(io), input_(io) {}

LzDecoder::~LzDecoder() { mem_free(window_); }

void LzDecoder::set_up() {
  if (!window_) {
    window_ = static_cast<uint8_t*>(mem_alloc(kWindowSize + kWindowSlack));
    if (!window_) fatal_out_of_memory();
    // A damaged stream may copy from window bytes never written; they read as
    // zeros instead of whatever the heap held before.
    std::memset(window_, 0, kWindowSize + kWindowSlack);
  }
  reset_non_solid();
}

void LzDecoder::reset_non_solid() {
  have_tables_ = false;
  std::memset(recent_distances_, 0, sizeof recent_distances_);
  last_distance_ = 0;
  last_match_length_ = 0;
  std::memset(prev_lengths_, 0, sizeof prev_lengths_);
  write_pos_ = 0;
  flush_pos_ = 0;
  ppm_escape_ = 2;
  filters_.discard_filters();
}

// Bytes past FilterScheduler::kRecordLimit are read to stay in step with the
// stream and dropped.
bool LzDecoder::read_lz_filter_record() {
  BitReader& in = input_.reader;
  const uint32_t flags = in.read_bits(8);
  uint32_t size = (flags & 7) + 1;
  if (size == 7) {
    size = in.read_bits(8) + 7;
  } else if (size == 8) {
    size = in.read_bits(16);
  }
  uint8_t* bytes = filters_.begin_record(size);
  for (uint32_t i = 0; i < size; i++) {
    // The last byte may come from past the end of the data; any other
    // failed refill means the record is cut short.
    if (in.byte_pos >= input_.input_end - 1 && !input_.fill() && i + 1 != size) return false;
    const uint8_t b = static_cast<uint8_t>(in.read_bits(8));
    if (i < static_cast<uint32_t>(FilterScheduler::kRecordLimit)) bytes[i] = b;
  }
  const int32_t stored = size < static_cast<uint32_t>(FilterScheduler::kRecordLimit)
                             ? static_cast<int32_t>(size)
                             : FilterScheduler::kRecordLimit;
  return filters_.parse_record(flags, stored, write_pos_, flush_pos_);
}

void LzDecoder::decode_file(int method, bool solid) {
  if (method != 29 && method != 36) return;
  if (!window_) return;
  if (!solid) reset_non_solid();
  input_.restart();
  written_size_ = 0;
  if (!input_.fill()) return;
  if ((!solid || !have_tables_) && !load_code_tables()) return;
  decode_blocks();
}

void LzDecoder::decode_blocks() {
  for (;;) {
    const BlockEnd end = block_kind_ == BlockKind::kPpm ? decode_ppm_blocks() : decode_lz_blocks();
    if (end == BlockEnd::kSwitch) continue;
    if (end == BlockEnd::kFinish) flush_window();
    return;
  }
}

void LzDecoder::remember_distance(uint32_t distance) {
  recent_distances_[3] = recent_distances_[2];
  recent_distances_[2] = recent_distances_[1];
  recent_distances_[1] = recent_distances_[0];
  recent_distances_[0] = distance;
}

// Long-match distance: slot, upper extra bits, then the low four bits, which
// have their own table and a run code that repeats the last low part.
inline uint32_t LzDecoder::read_long_distance(BitBuffer& in) {
  const uint32_t slot = decode_symbol(in, distance_table_);
  const uint32_t bits = lz_tables::kDistance.bits[slot];
  uint32_t distance = lz_tables::kDistance.base[slot] + 1;
  if (bits == 0) return distance;
  if (slot <= 9) return distance + in.read_bits(bits);
  if (bits > 4) distance += in.read_bits(bits - 4) << 4;
  if (low_offset_repeats_ > 0) {
    low_offset_repeats_--;
    return distance + static_cast<uint32_t>(last_low_offset_);
  }
  const uint32_t low = decode_symbol(in, low_distance_table_);
  if (low == 16) {
    low_offset_repeats_ = 15;
    return distance + static_cast<uint32_t>(last_low_offset_);
  }
  last_low_offset_ = static_cast<int32_t>(low);
  return distance + low;
}

// The bit buffer and the write position live in locals here and go back to
// the members around every call that uses them (refill, flush, table
// loading, wrapping copies). The buffer is topped up before the main symbol,
// before each further literal and before the fields of a match (at most
// 5 + 15 + 14 + 15 bits).
LzDecoder::BlockEnd LzDecoder::decode_lz_blocks() {
  constexpr uint32_t kQuickShift = 16 - PrefixCodeTable::kQuickBits;
  BitReader& reader = input_.reader;
  BitBuffer in(reader.cursor());
  uint8_t* const window = window_;
  uint32_t wp = write_pos_;
  int32_t refill_mark = input_.refill_mark;
  uint32_t flush_pos = flush_pos_;
  for (;;) {
    wp &= kWindowMask;
    if (in.byte_pos() > refill_mark) {
      reader.set_cursor(in.cursor());
      write_pos_ = wp;
      if (!input_.fill()) break;
      in = BitBuffer(reader.cursor());
      refill_mark = input_.refill_mark;
    }
    if (((flush_pos - wp) & kWindowMask) < kFlushMargin && flush_pos != wp) {
      write_pos_ = wp;
      flush_window();
      flush_pos = flush_pos_;
      if (written_size_ > dest_size_) {
        reader.set_cursor(in.cursor());
        return BlockEnd::kStop;
      }
    }

    in.refill();
    const uint32_t symbol = decode_symbol(in, main_table_);
    if (symbol < 256) {
      window[wp] = static_cast<uint8_t>(symbol);
      wp = (wp + 1) & kWindowMask;
      // Literals come in runs: up to kLiteralRun more go without the checks
      // above, as their 15 bits each stay within the refill margin and their
      // bytes within the flush margin. Two short codes often share one
      // lookup.
      for (int more = 0; more < kLiteralRun;) {
        in.refill();
        const uint32_t prefix = in.peek16() >> kQuickShift;
        const uint32_t pair = literal_pairs_[prefix];
        if (pair != 0 && more + 2 <= kLiteralRun) {
          window[wp] = static_cast<uint8_t>(pair);
          wp = (wp + 1) & kWindowMask;
          window[wp] = static_cast<uint8_t>(pair >> 8);
          wp = (wp + 1) & kWindowMask;
          in.skip_bits(pair >> 16);
          more += 2;
          continue;
        }
        const uint32_t entry = main_table_.quick[prefix];
        if ((entry & 0xF) == 0 || entry >= (256 << 4)) break;
        in.skip_bits(entry & 0xF);
        window[wp] = static_cast<uint8_t>(entry >> 4);
        wp = (wp + 1) & kWindowMask;
        more++;
      }
      continue;
    }
    in.refill();
    uint32_t length;
    uint32_t distance;
    if (symbol >= 271) {
      const uint32_t slot = symbol - 271;
      length = lz_tables::kLengthBase[slot] + 3u;
      if (lz_tables::kLengthBits[slot] != 0) length += in.read_bits(lz_tables::kLengthBits[slot]);
      distance = read_long_distance(in);
      if (distance >= 0x2000) length++;
      if (distance >= 0x40000) length++;
      remember_distance(distance);
      last_distance_ = distance;
      last_match_length_ = length;
    } else if (symbol >= 263) {
      const uint32_t k = symbol - 263;
      distance = lz_tables::kShortBase[k] + 1u + in.read_bits(lz_tables::kShortBits[k]);
      length = 2;
      remember_distance(distance);
      last_distance_ = distance;
      last_match_length_ = 2;
    } else if (symbol >= 259) {
      const uint32_t k = symbol - 259;
      distance = recent_distances_[k];
      for (uint32_t i = k; i > 0; i--) recent_distances_[i] = recent_distances_[i - 1];
      recent_distances_[0] = distance;
      const uint32_t slot = decode_symbol(in, repeat_length_table_);
      length = lz_tables::kLengthBase[slot] + 2u;
      if (lz_tables::kLengthBits[slot] != 0) length += in.read_bits(lz_tables::kLengthBits[slot]);
      last_distance_ = distance;
      last_match_length_ = length;
    } else if (symbol == 258) {
      if (last_match_length_ == 0) continue;
      length = last_match_length_;
      distance = last_distance_;
    } else if (symbol == 256) {
      reader.set_cursor(in.cursor());
      write_pos_ = wp;
      if (!end_of_block()) break;
      if (block_kind_ == BlockKind::kPpm) return BlockEnd::kSwitch;
      in = BitBuffer(reader.cursor());
      refill_mark = input_.refill_mark;
      continue;
    } else {  // 257
      reader.set_cursor(in.cursor());
      write_pos_ = wp;
      if (!read_lz_filter_record()) break;
      in = BitBuffer(reader.cursor());
      refill_mark = input_.refill_mark;
      continue;
    }
    wp = copy_match(window, wp, length, distance);
  }
  // Every break leaves the members current.
  return BlockEnd::kFinish;
}

// The PPM main loop: characters are literals except the escape character,
// whose next character says what follows. Its matches leave the LZ distance
// history alone.
LzDecoder::BlockEnd LzDecoder::decode_ppm_blocks() {
  uint8_t* const window = window_;
  auto next_char = [this] { return ppm_.decode_char(); };
  for (;;) {
    write_pos_ &= kWindowMask;
    if (input_.reader.byte_pos > input_.refill_mark && !input_.fill()) return BlockEnd::kFinish;
    if (((flush_pos_ - write_pos_) & kWindowMask) < kFlushMargin && flush_pos_ != write_pos_) {
      flush_window();
      if (written_size_ > dest_size_) return BlockEnd::kStop;
    }
    const int c = next_char();
    if (c < 0) return BlockEnd::kFinish;
    if (c != ppm_escape_) {
      window[write_pos_++] = static_cast<uint8_t>(c);
      continue;
    }
    const int code = next_char();
    switch (code) {
      case -1:
      case 2:  // the file's data ends
        return BlockEnd::kFinish;
      case 0:  // a new block, of either kind
        if (!load_code_tables()) return BlockEnd::kFinish;
        if (block_kind_ == BlockKind::kLz) return BlockEnd::kSwitch;
        break;
      case 3:
        if (!read_ppm_filter_record(next_char)) return BlockEnd::kFinish;
        break;
      case 4: {
        uint32_t distance = 0;
        for (int i = 0; i < 3; i++) {
          const int d = next_char();
          if (d < 0) return BlockEnd::kFinish;
          distance = (distance << 8) + static_cast<uint32_t>(d);
        }
        const int length = next_char();
        if (length < 0) return BlockEnd::kFinish;
        write_pos_ =
            copy_match_bytewise(window, write_pos_, static_cast<uint32_t>(length) + 32, distance + 2);
        break;
      }
      case 5: {
        const int length = next_char();
        if (length < 0) return BlockEnd::kFinish;
        write_pos_ = copy_match_bytewise(window, write_pos_, static_cast<uint32_t>(length) + 4, 1);
        break;
      }
      default:  // 1 and anything unassigned: the escape character itself
        window[write_pos_++] = static_cast<uint8_t>(ppm_escape_);
        break;
    }
  }
}

// Bytes are copied one at a time in increasing order, so a distance shorter
// than the length repeats the last distance bytes. The fast paths give the
// same bytes: eight at a time when each chunk's source lies wholly before its
// destination (or is the same bytes, distance 0), a fill for distance 1, and
// for distances 2 to 7 eight at a time from a whole number of periods back
// once that many bytes are there. Nothing past the match changes: the bytes
// just ahead are still the oldest history a maximal distance may reach.
// Returns the new write position.
inline uint32_t LzDecoder::copy_match(uint8_t* window, uint32_t dst, uint32_t length, uint32_t distance) {
  // Positions are taken modulo the window, distances too (a PPM match may
  // reach back further than the window holds).
  distance &= kWindowMask;
  const uint32_t src = (dst - distance) & kWindowMask;
  const uint32_t end = dst + length;
  if (end > kWindowSize || src + length > kWindowSize) [[unlikely]] {
    return copy_match_bytewise(window, dst, length, distance);
  }
  uint8_t* out = window + dst;
  const uint8_t* from = window + src;
  if (distance == 1) {
    std::memset(out, *from, length);
    return end;
  }
  if (distance != 0 && distance < 8) {
    // The first span - distance bytes one at a time; after them the bytes
    // from span back repeat the pattern and never overlap an 8-byte chunk.
    const uint32_t span = distance * ((8 + distance - 1) / distance);
    uint32_t head = span - distance;
    if (head > length) head = length;
    for (uint32_t i = 0; i < head; i++) out[i] = from[i];
    out += head;
    length -= head;
    from = out - span;
  }
  for (; length >= 8; length -= 8, out += 8, from += 8) {
    uint64_t chunk;
    std::memcpy(&chunk, from, 8);
    std::memcpy(out, &chunk, 8);
  }
  if (length > 0) {
    uint64_t chunk;
    std::memcpy(&chunk, from, 8);
    store_partial(out, chunk, length);
  }
  return end;
}

// One byte at a time with every position masked: matches that run across the
// window's end, and the PPM block's matches, which are rare next to the cost
// of its characters and so take no room for a fast path of their own.
uint32_t LzDecoder::copy_match_bytewise(uint8_t* window, uint32_t dst, uint32_t length, uint32_t distance) {
  while (length-- > 0) {
    window[dst] = window[(dst - distance) & kWindowMask];
    dst = (dst + 1) & kWindowMask;
  }
  return dst;
}
