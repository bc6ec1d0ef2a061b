#include "tools/jaxpack/lz_encoder.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "tools/jaxpack/huffman_builder.h"
#include "tools/jaxpack/lz_bit_writer.h"
#include "tools/jaxpack/lz_codes.h"
#include "tools/jaxpack/lz_parser.h"

namespace jaxpack {

using namespace lz;

namespace {

constexpr int kMainOffset = 0;
constexpr int kDistOffset = kMainSymbols;
constexpr int kLowOffset = kDistOffset + kDistSymbols;
constexpr int kRepLenOffset = kLowOffset + kLowSymbols;

// Bytes appended to the buffer per parsing round; the buffer keeps at least
// one window of history in front of them.
constexpr uint32_t kChunk = 1u << 20;

LzParserLevel parser_level(int level) {
  switch (level) {
    case 1:
      return {4, 24, 0, 0};
    case 2:
      return {8, 48, 1, 16};
    case 3:
      return {12, 64, 1, 32};
    case 4:
      return {96, 192, 2, 64};
    default:
      // The cheapest path over shorter chains: three times deeper ones gain
      // about 2 % of size and take twice the time.
      return {32, 192, 3, 0};
  }
}

}  // namespace

class LzEncoderState {
 public:
  explicit LzEncoderState(const LzEncoderOptions& options)
      : options_(options), parser_(parser_level(std::clamp(options.level, 1, 5))) {
    block_limit_ = options.block_symbols ? options.block_symbols : 0x20000;
    reset();
  }

  void reset() {
    buf_.clear();
    pos_ = 0;
    parser_.reset();
    std::memset(prev_lengths_, 0, sizeof prev_lengths_);
    std::memset(lengths_, 0, sizeof lengths_);
    have_tables_ = false;
    last_low_ = 0;
    records_.reset();
  }

  // filters: kept by the caller until the file's last part is encoded.
  void begin_file(bool solid_continue, const std::vector<LzFilterBlock>& filters) {
    if (!solid_continue) reset();
    tokens_.clear();
    begin_filters(filters);
  }

  std::vector<uint8_t> encode_part(const uint8_t* data, size_t size, LzPartEnd end) {
    size_t done = 0;
    while (done < size) {
      const size_t take = std::min<size_t>(size - done, kChunk);
      slide();
      buf_.insert(buf_.end(), data + done, data + done + take);
      done += take;
      // Until the part's last chunk, leave a full match length of lookahead
      // unparsed so matches are not cut at chunk edges; a part that ends
      // nothing keeps it for the bytes of the next call.
      parse_buffer(done == size && end != LzPartEnd::none);
    }
    if (end == LzPartEnd::none) {
      // More of the stream follows: the tokens so far make a block, and a
      // partial byte waits for the bits after it.
      write_block(LzPartEnd::none);
      return out_.take_whole_bytes();
    }
    parse_buffer(true);
    write_block(end);
    return out_.take();
  }

  std::vector<uint8_t> encode_literals(const uint8_t* data, size_t size, LzPartEnd end) {
    size_t done = 0;
    while (done < size) {
      const size_t take = std::min<size_t>(size - done, kChunk);
      slide();
      buf_.insert(buf_.end(), data + done, data + done + take);
      done += take;
      // What an earlier part left unparsed goes out as literals too.
      for (uint32_t at = pos_; at < buf_.size(); at++) {
        tokens_.push_back({LzTokenKind::literal, buf_[at], 0, 0});
        if (tokens_.size() >= block_limit_) write_block(LzPartEnd::none);
      }
      pos_ = static_cast<uint32_t>(buf_.size());
    }
    covered_ += size;
    if (end == LzPartEnd::none) {
      write_block(LzPartEnd::none);
      return out_.take_whole_bytes();
    }
    write_block(end);
    return out_.take();
  }

  size_t history_matches(const uint8_t* data, size_t size) {
    return parser_.history_matches(buf_.data(), static_cast<uint32_t>(buf_.size()), pos_, data, size);
  }

  void skip(const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
      const size_t take = std::min<size_t>(size - done, kChunk);
      slide();
      buf_.insert(buf_.end(), data + done, data + done + take);
      done += take;
      pos_ = static_cast<uint32_t>(buf_.size());
    }
    covered_ += size;
  }

 private:
  // Filter records go in as tokens in front of the literal or match that
  // reaches their block (or the one `lead` bytes before), so the decoder
  // reads each record before its write position passes the block start and
  // nothing of the block has been flushed yet.
  void begin_filters(const std::vector<LzFilterBlock>& filters) {
    filters_ = &filters;
    next_filter_ = 0;
    covered_ = 0;
    record_bytes_.clear();
  }

  void splice_filter_records(size_t first) {
    if (next_filter_ == filters_->size()) return;
    std::vector<LzToken> spliced;
    for (size_t i = first; i < tokens_.size(); i++) {
      const LzToken& t = tokens_[i];
      const uint32_t length = t.kind == LzTokenKind::literal ? 1 : t.length;
      while (next_filter_ < filters_->size()) {
        const LzFilterBlock& f = (*filters_)[next_filter_];
        const uint64_t at = f.start > f.lead ? f.start - f.lead : 0;
        if (at >= covered_ + length) break;
        const uint32_t index = static_cast<uint32_t>(record_bytes_.size());
        record_bytes_.push_back(records_.write(f, static_cast<uint32_t>(f.start - covered_)));
        spliced.push_back({LzTokenKind::filter_record, 0, 0, index});
        next_filter_++;
      }
      spliced.push_back(t);
      covered_ += length;
    }
    tokens_.resize(first);
    tokens_.insert(tokens_.end(), spliced.begin(), spliced.end());
  }

  // Parses the buffered bytes (all of them when to_end, else all but a
  // match length) and writes the blocks that filled up.
  void parse_buffer(bool to_end) {
    const uint32_t total = static_cast<uint32_t>(buf_.size());
    const uint32_t end_pos = to_end ? total : (total > kMaxMatch ? total - kMaxMatch : 0);
    if (end_pos > pos_) {
      const size_t first = tokens_.size();
      pos_ = parser_.parse(buf_.data(), total, pos_, end_pos, tokens_);
      splice_filter_records(first);
    }
    while (tokens_.size() >= block_limit_) {
      std::vector<LzToken> rest(tokens_.begin() + block_limit_, tokens_.end());
      tokens_.resize(block_limit_);
      write_block(LzPartEnd::none);
      tokens_ = std::move(rest);
    }
  }

  // Keeps the buffer within a few windows: drops whole windows of history
  // so the match finder's chain slots keep their places.
  void slide() {
    if (pos_ < 2 * kWindowSize + kChunk) return;
    const uint32_t delta = (pos_ - kWindowSize - kChunk) / kWindowSize * kWindowSize;
    if (delta == 0) return;
    buf_.erase(buf_.begin(), buf_.begin() + delta);
    pos_ -= delta;
    parser_.rebase(delta);
  }

  struct Analysis {
    uint32_t freq[kTableLengths];
    std::vector<int8_t> low;  // per token: low-distance symbol, -1 when implied
    uint32_t last_low;
  };

  // Symbol frequencies of the pending tokens, deciding the low-distance
  // repeat code on the way. A repeat run is only started when all 15
  // distances it implies lie in this block, so no run is pending when the
  // block ends and the next block need not know about it.
  void analyze(bool end_of_file, uint32_t last_low, Analysis& a) const {
    std::memset(a.freq, 0, sizeof a.freq);
    a.low.assign(tokens_.size(), -1);
    std::vector<uint32_t> far;  // indexes of tokens whose low bits go through the low table
    for (size_t i = 0; i < tokens_.size(); i++) {
      const LzToken& t = tokens_[i];
      switch (t.kind) {
        case LzTokenKind::literal:
          a.freq[t.value]++;
          break;
        case LzTokenKind::last_match:
          a.freq[258]++;
          break;
        case LzTokenKind::filter_record:
          a.freq[257]++;
          break;
        case LzTokenKind::rep_match:
          a.freq[259 + t.value]++;
          a.freq[kRepLenOffset + length_slot(t.length - 2)]++;
          break;
        case LzTokenKind::short_match:
          a.freq[263 + short_slot(t.distance)]++;
          break;
        case LzTokenKind::long_match: {
          const uint32_t adjusted = t.length - length_bonus(t.distance);
          a.freq[271 + length_slot(adjusted - 3)]++;
          const int slot = distance_slot(t.distance);
          a.freq[kDistOffset + slot]++;
          if (slot >= 10) far.push_back(static_cast<uint32_t>(i));
          break;
        }
      }
    }
    auto nibble = [&](uint32_t index) {
      const LzToken& t = tokens_[index];
      return (t.distance - 1 - kDistanceSlots.base[distance_slot(t.distance)]) & 15;
    };
    int repeats = 0;
    for (size_t j = 0; j < far.size(); j++) {
      const uint32_t n = nibble(far[j]);
      if (repeats > 0) {
        repeats--;
        continue;
      }
      bool run = n == last_low && j + 15 < far.size();
      for (size_t k = j + 1; run && k <= j + 15; k++) run = nibble(far[k]) == last_low;
      if (run) {
        a.low[far[j]] = 16;
        repeats = 15;
      } else {
        a.low[far[j]] = static_cast<int8_t>(n);
        last_low = n;
      }
      a.freq[kLowOffset + a.low[far[j]]]++;
    }
    a.last_low = last_low;
    // The end-of-block code must always exist: it ends the file and it is
    // how a later block switches tables.
    a.freq[256] += end_of_file ? 1 : 0;
    if (a.freq[256] == 0) a.freq[256] = 1;
  }

  static uint64_t data_bits(const Analysis& a, const uint8_t* lengths) {
    uint64_t bits = 0;
    for (int i = 0; i < kTableLengths; i++) {
      if (a.freq[i] == 0) continue;
      if (lengths[i] == 0) return std::numeric_limits<uint64_t>::max();
      bits += static_cast<uint64_t>(a.freq[i]) * lengths[i];
    }
    return bits;
  }

  static void build_lengths(const Analysis& a, uint8_t* lengths) {
    build_code_lengths(a.freq + kMainOffset, kMainSymbols, 15, lengths + kMainOffset);
    build_code_lengths(a.freq + kDistOffset, kDistSymbols, 15, lengths + kDistOffset);
    build_code_lengths(a.freq + kLowOffset, kLowSymbols, 15, lengths + kLowOffset);
    build_code_lengths(a.freq + kRepLenOffset, kRepLenSymbols, 15, lengths + kRepLenOffset);
  }

  // A table set: the two header bits, the bit-length code and the 404
  // lengths, each either new or as a difference to the previous set.
  static void write_tables(LzBitWriter& w, const uint8_t* lengths, const uint8_t* prev, bool relative) {
    struct Item {
      uint8_t symbol;
      uint8_t extra_bits;
      uint8_t extra;
    };
    std::vector<Item> items;
    for (int i = 0; i < kTableLengths;) {
      int zeros = 0;
      while (i + zeros < kTableLengths && lengths[i + zeros] == 0 && zeros < 138) zeros++;
      if (zeros >= 3) {
        items.push_back(zeros <= 10 ? Item{18, 3, static_cast<uint8_t>(zeros - 3)}
                                    : Item{19, 7, static_cast<uint8_t>(zeros - 11)});
        i += zeros;
        continue;
      }
      int same = 0;
      if (i > 0)
        while (i + same < kTableLengths && lengths[i + same] == lengths[i - 1] && same < 138) same++;
      // A run of unchanged lengths against the previous set codes as zeros
      // of the difference, which usually beats a repeat.
      bool unchanged = relative;
      for (int k = 0; unchanged && k < same; k++) unchanged = lengths[i + k] == prev[i + k];
      if (same >= 3 && !(unchanged && same < 6)) {
        items.push_back(same <= 10 ? Item{16, 3, static_cast<uint8_t>(same - 3)}
                                   : Item{17, 7, static_cast<uint8_t>(same - 11)});
        i += same;
        continue;
      }
      const uint8_t base = relative ? prev[i] : 0;
      items.push_back({static_cast<uint8_t>((lengths[i] - base) & 0xF), 0, 0});
      i++;
    }
    uint32_t freq[kBitLenSymbols] = {};
    for (const auto& it : items) freq[it.symbol]++;
    uint8_t bit_lengths[kBitLenSymbols];
    uint16_t codes[kBitLenSymbols];
    build_code_lengths(freq, kBitLenSymbols, 15, bit_lengths);
    build_canonical_codes(bit_lengths, kBitLenSymbols, codes);

    w.align();
    w.put(relative ? 1 : 0, 2);  // bit 15 clear: an LZ block; bit 14: relative
    for (int i = 0; i < kBitLenSymbols;) {
      int zeros = 0;
      while (i + zeros < kBitLenSymbols && bit_lengths[i + zeros] == 0 && zeros < 17) zeros++;
      if (zeros >= 3) {
        w.put(15, 4);
        w.put(zeros - 2, 4);
        i += zeros;
      } else if (bit_lengths[i] == 15) {
        w.put(15, 4);
        w.put(0, 4);
        i++;
      } else {
        w.put(bit_lengths[i], 4);
        i++;
      }
    }
    for (const auto& it : items) {
      w.put(codes[it.symbol], bit_lengths[it.symbol]);
      w.put(it.extra, it.extra_bits);
    }
  }

  static uint64_t table_bits(const uint8_t* lengths, const uint8_t* prev, bool relative) {
    LzBitWriter scratch;
    write_tables(scratch, lengths, prev, relative);
    return scratch.bit_count();
  }

  void put_main(uint32_t symbol) { out_.put(codes_[symbol], lengths_[symbol]); }

  void write_block(LzPartEnd end) {
    const bool end_of_file = end != LzPartEnd::none;  // the end code is needed either way
    if (tokens_.empty() && (end == LzPartEnd::none || (end == LzPartEnd::switch_kind && !have_tables_)))
      return;
    Analysis fresh;
    analyze(end_of_file, 0, fresh);
    uint8_t new_lengths[kTableLengths];
    build_lengths(fresh, new_lengths);
    const uint64_t relative_bits = table_bits(new_lengths, prev_lengths_, true);
    const uint64_t absolute_bits = table_bits(new_lengths, prev_lengths_, false);
    const bool relative = relative_bits < absolute_bits;
    uint64_t new_cost = data_bits(fresh, new_lengths) + std::min(relative_bits, absolute_bits) + 8;
    if (have_tables_) new_cost += lengths_[256] + 1;

    Analysis kept;
    bool keep = false;
    if (have_tables_) {
      analyze(end_of_file, last_low_, kept);
      keep = data_bits(kept, lengths_) <= new_cost;
    }
    const Analysis& a = keep ? kept : fresh;
    if (!keep) {
      if (have_tables_) {
        put_main(256);
        out_.put(1, 1);  // new tables, same file
      }
      write_tables(out_, new_lengths, prev_lengths_, relative);
      std::memcpy(lengths_, new_lengths, sizeof lengths_);
      std::memcpy(prev_lengths_, new_lengths, sizeof prev_lengths_);
      have_tables_ = true;
      build_canonical_codes(lengths_ + kMainOffset, kMainSymbols, codes_ + kMainOffset);
      build_canonical_codes(lengths_ + kDistOffset, kDistSymbols, codes_ + kDistOffset);
      build_canonical_codes(lengths_ + kLowOffset, kLowSymbols, codes_ + kLowOffset);
      build_canonical_codes(lengths_ + kRepLenOffset, kRepLenSymbols, codes_ + kRepLenOffset);
      parser_.set_prices(lengths_);
    }
    last_low_ = a.last_low;

    for (size_t i = 0; i < tokens_.size(); i++) {
      const LzToken& t = tokens_[i];
      switch (t.kind) {
        case LzTokenKind::literal:
          put_main(t.value);
          break;
        case LzTokenKind::last_match:
          put_main(258);
          break;
        case LzTokenKind::filter_record:
          put_main(257);
          for (const uint8_t b : record_bytes_[t.distance]) out_.put(b, 8);
          break;
        case LzTokenKind::rep_match: {
          put_main(259 + t.value);
          const int r = length_slot(t.length - 2);
          out_.put(codes_[kRepLenOffset + r], lengths_[kRepLenOffset + r]);
          out_.put(t.length - 2 - kLengthBase[r], kLengthBits[r]);
          break;
        }
        case LzTokenKind::short_match: {
          const int k = short_slot(t.distance);
          put_main(263 + k);
          out_.put(t.distance - 1 - kShortBase[k], kShortBits[k]);
          break;
        }
        case LzTokenKind::long_match: {
          const uint32_t adjusted = t.length - length_bonus(t.distance) - 3;
          const int ls = length_slot(adjusted);
          put_main(271 + ls);
          out_.put(adjusted - kLengthBase[ls], kLengthBits[ls]);
          const int slot = distance_slot(t.distance);
          out_.put(codes_[kDistOffset + slot], lengths_[kDistOffset + slot]);
          const uint32_t extra = t.distance - 1 - kDistanceSlots.base[slot];
          const int bits = kDistanceSlots.bits[slot];
          if (slot <= 9) {
            out_.put(extra, bits);
          } else {
            if (bits > 4) out_.put(extra >> 4, bits - 4);
            if (a.low[i] >= 0) out_.put(codes_[kLowOffset + a.low[i]], lengths_[kLowOffset + a.low[i]]);
          }
          break;
        }
      }
    }
    if (end == LzPartEnd::end_of_file) {
      put_main(256);
      out_.put(0, 2);  // end of file; the next solid file keeps these tables
    } else if (end == LzPartEnd::switch_kind) {
      put_main(256);
      out_.put(1, 1);  // a new block header follows, byte-aligned
      have_tables_ = false;
    }
    tokens_.clear();
  }

  LzEncoderOptions options_;
  LzParser parser_;
  size_t block_limit_;
  std::vector<uint8_t> buf_;
  uint32_t pos_ = 0;
  std::vector<LzToken> tokens_;
  LzBitWriter out_;
  // The decoder's table state.
  uint8_t prev_lengths_[kTableLengths];
  uint8_t lengths_[kTableLengths];
  uint16_t codes_[kTableLengths];
  bool have_tables_ = false;
  uint32_t last_low_ = 0;
  // The decoder's filter programs, and the records of the file being packed.
  FilterRecordWriter records_;
  const std::vector<LzFilterBlock>* filters_ = nullptr;
  size_t next_filter_ = 0;
  uint64_t covered_ = 0;
  std::vector<std::vector<uint8_t>> record_bytes_;
};

LzEncoder::LzEncoder(LzEncoderOptions options) : state_(std::make_unique<LzEncoderState>(options)) {}
LzEncoder::~LzEncoder() = default;

std::vector<uint8_t> LzEncoder::encode(const uint8_t* data, size_t size, bool solid_continue) {
  return encode(data, size, solid_continue, {});
}

std::vector<uint8_t> LzEncoder::encode(const uint8_t* data, size_t size, bool solid_continue,
                                       const std::vector<LzFilterBlock>& filters) {
  state_->begin_file(solid_continue, filters);
  return state_->encode_part(data, size, LzPartEnd::end_of_file);
}

void LzEncoder::begin_file(bool solid_continue) {
  static const std::vector<LzFilterBlock> kNone;
  state_->begin_file(solid_continue, kNone);
}

std::vector<uint8_t> LzEncoder::encode_part(const uint8_t* data, size_t size, LzPartEnd end) {
  return state_->encode_part(data, size, end);
}

std::vector<uint8_t> LzEncoder::encode_literals(const uint8_t* data, size_t size, LzPartEnd end) {
  return state_->encode_literals(data, size, end);
}

void LzEncoder::skip(const uint8_t* data, size_t size) { state_->skip(data, size); }

size_t LzEncoder::history_matches(const uint8_t* data, size_t size) {
  return state_->history_matches(data, size);
}

}  // namespace jaxpack
