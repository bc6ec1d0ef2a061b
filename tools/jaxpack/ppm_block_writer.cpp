/*
 * Codes file bytes as PPM blocks for the unpacker's model, replacing long repeats with escape
 * codes that copy from a window. Each block picks an escape byte, writes a header, range-codes
 * symbols through the shared PpmSymbolEncoder and ends with the escape and an end code. Bytes
 * coded elsewhere enter the same history through skip(), so matches can reach them. History
 * positions are absolute (history_start_ plus index), so the hash heads stay valid when old
 * history is dropped.
 */
#include "tools/jaxpack/ppm_block_writer.h"

#include <algorithm>
#include <cstring>

#include "tools/jaxpack/lz_codes.h"
#include "tools/jaxpack/lz_match_finder.h"
#include "tools/jaxpack/ppm_symbol_encoder.h"

namespace jaxpack {

namespace {

// Codes after the escape character.
constexpr int kEscapeNewTables = 0;
constexpr int kEscapeLiteral = 1;
constexpr int kEscapeEndOfFile = 2;
constexpr int kEscapeMatch = 4;
constexpr int kEscapeRun = 5;

// The low five bits of the flags byte hold the order code when kFlagNewModel is set.
constexpr uint8_t kFlagPpm = 0x80;
constexpr uint8_t kFlagEscape = 0x40;
constexpr uint8_t kFlagNewModel = 0x20;

// A match code is six model symbols and a run code three, and after either
// the model predicts from a context that has not seen the copied bytes; the
// model itself does well on repeats, so only long copies pay.
constexpr uint32_t kMinMatch = 96;
// A run repeats the previous byte (distance 1); its length is stored as length - 4, so 48 to 259
// gives 44 to 255.
constexpr uint32_t kMinRun = 48;
// The unpacker flushes its window when fewer than 260 bytes are free before
// the flush point and a copy may not overrun unflushed bytes, so no copy
// is longer than 259 (the match code could express 287).
constexpr uint32_t kMaxCopy = lz::kMaxMatch;
// Each hashed position needs this many bytes ahead of it.
constexpr uint32_t kHashedBytes = 16;
constexpr int kHashBits = 18;
// Bytes coded per round; the history keeps one window in front of them.
constexpr size_t kChunk = 1u << 20;

// Orders 2 to 16 give codes 1 to 15; 19 gives 16, 22 gives 17, up to 64 giving 31, the most five
// bits hold.
uint8_t order_code(int order) {
  return static_cast<uint8_t>(order <= 16 ? order - 1 : 15 + (order - 16) / 3);
}

// The 16 bytes are read through memcpy, so any alignment works; the top 18 bits of the product
// index heads_.
uint32_t hash16(const uint8_t* p) {
  uint64_t a, b;
  std::memcpy(&a, p, 8);
  std::memcpy(&b, p + 8, 8);
  return static_cast<uint32_t>(((a ^ (b * 0x9E3779B97F4A7C15ull)) * 0xD6E8FEB86659FD93ull) >>
                               (64 - kHashBits));
}

}  // namespace

// Exactly the orders order_code maps without a gap or clash.
bool ppm_order_valid(int order) {
  return (order >= 2 && order <= 16) || (order >= 19 && order <= 64 && (order - 16) % 3 == 0);
}

PpmBlockWriter::PpmBlockWriter(PpmSettings settings)
    : settings_(settings), encoder_(std::make_unique<PpmSymbolEncoder>()), heads_(size_t{1} << kHashBits) {}

PpmBlockWriter::~PpmBlockWriter() = default;

// A solid continuation keeps model, escape, history and hash; otherwise all match the unpacker's
// fresh state, escape 2.
void PpmBlockWriter::begin_file(bool solid_continue) {
  if (solid_continue) return;
  model_live_ = false;
  escape_ = 2;
  history_.clear();
  history_start_ = 0;
  inserted_ = 0;
  std::fill(heads_.begin(), heads_.end(), 0);
}

// Each occurrence of the escape byte costs an extra symbol, so the rarest byte wins. The current
// escape is kept unless a byte is strictly rarer; otherwise the lowest-numbered rarest byte is
// taken.
uint8_t PpmBlockWriter::choose_escape(const uint8_t* data, size_t size) const {
  uint64_t counts[256] = {};
  for (size_t i = 0; i < size; i++) counts[data[i]]++;
  int best = escape_;
  for (int c = 0; c < 256; c++)
    if (counts[c] < counts[best]) best = c;
  return static_cast<uint8_t>(best);
}

void PpmBlockWriter::write_block(const uint8_t* data, size_t size, bool ends_file,
                                 std::vector<uint8_t>& out) {
  const uint8_t escape = choose_escape(data, size);
  uint8_t flags = kFlagPpm;
  if (!model_live_) flags |= kFlagNewModel | order_code(settings_.order);
  if (escape != escape_) flags |= kFlagEscape;
  out.push_back(flags);
  // memory_mb of 1 to 256 fits a byte as memory_mb - 1.
  if (!model_live_) out.push_back(static_cast<uint8_t>(settings_.memory_mb - 1));
  if (escape != escape_) out.push_back(escape);
  if (!model_live_) {
    encoder_->start_model(settings_.order, static_cast<uint32_t>(settings_.memory_mb) << 20);
    model_live_ = true;
  }
  escape_ = escape;
  // Each block starts a fresh coder state, finished by flush.
  coder_.start(&out);

  size_t done = 0;
  while (done < size) {
    const size_t take = std::min(size - done, kChunk);
    append_history(data + done, take);
    done += take;
    // at is the index of the chunk's first byte; insert_until hashes earlier positions that lacked
    // 16 bytes ahead until now.
    size_t at = history_.size() - take;
    insert_until(at);
    while (at < history_.size()) {
      uint32_t length = 0, distance = 0;
      find_match(at, history_.size() - at, length, distance);
      if (length == 0) {
        put_literal(history_[at]);
        length = 1;
      } else {
        put_match(length, distance);
      }
      at += length;
      insert_until(at);
    }
  }
  // The escape followed by 2 ends the file; followed by 0, an LZ part follows.
  put_symbol(escape_);
  put_symbol(ends_file ? kEscapeEndOfFile : kEscapeNewTables);
  coder_.flush();
}

// Positions are not hashed here; the next write_block's insert_until catches up with those still
// in history.
void PpmBlockWriter::skip(const uint8_t* data, size_t size) {
  for (size_t done = 0; done < size;) {
    const size_t take = std::min(size - done, kChunk);
    append_history(data + done, take);
    done += take;
  }
}

void PpmBlockWriter::put_symbol(int symbol) { encoder_->encode(coder_, symbol); }

void PpmBlockWriter::put_literal(uint8_t byte) {
  put_symbol(byte);
  // Code 1 tells the decoder the escape byte was a plain literal.
  if (byte == escape_) put_symbol(kEscapeLiteral);
}

void PpmBlockWriter::put_match(uint32_t length, uint32_t distance) {
  put_symbol(escape_);
  if (distance == 1) {
    put_symbol(kEscapeRun);
    put_symbol(static_cast<int>(length - 4));
    return;
  }
  // The distance goes as distance - 2 in three bytes and the length as length - 32, so 96 to 259
  // becomes 64 to 227.
  const uint32_t d = distance - 2;
  put_symbol(kEscapeMatch);
  put_symbol(static_cast<int>((d >> 16) & 0xFF));
  put_symbol(static_cast<int>((d >> 8) & 0xFF));
  put_symbol(static_cast<int>(d & 0xFF));
  put_symbol(static_cast<int>(length - 32));
}

void PpmBlockWriter::append_history(const uint8_t* data, size_t size) {
  // Keep one window before the new bytes; drop the rest in large steps.
  if (history_.size() > 2 * lz::kWindowSize) {
    const size_t drop = history_.size() - lz::kWindowSize;
    history_.erase(history_.begin(), history_.begin() + static_cast<ptrdiff_t>(drop));
    history_start_ += drop;
  }
  history_.insert(history_.end(), data, data + size);
}

void PpmBlockWriter::insert_until(size_t end) {
  // Positions dropped by trimming can no longer be hashed.
  if (inserted_ < history_start_) inserted_ = history_start_;
  while (inserted_ < history_start_ + end && inserted_ - history_start_ + kHashedBytes <= history_.size()) {
    // Stored as position + 1 so that 0 marks an empty slot; each slot keeps only the latest
    // position.
    heads_[hash16(history_.data() + (inserted_ - history_start_))] = inserted_ + 1;
    inserted_++;
  }
}

void PpmBlockWriter::find_match(size_t at, size_t avail, uint32_t& length, uint32_t& distance) const {
  length = 0;
  distance = 0;
  const uint32_t limit = static_cast<uint32_t>(std::min<size_t>(avail, kMaxCopy));
  const uint8_t* cur = history_.data() + at;
  // A run is checked first: comparing against the bytes one position back measures a repeat of the
  // previous byte.
  if (at >= 1 && limit >= kMinRun) {
    const uint32_t run = lz_match_length(cur - 1, cur, limit);
    if (run >= kMinRun) {
      length = run;
      distance = 1;
      return;
    }
  }
  if (limit < kMinMatch || avail < kHashedBytes) return;
  const uint64_t head = heads_[hash16(cur)];
  // Empty slot, or a position already dropped from history.
  if (head == 0 || head - 1 < history_start_) return;
  const size_t from = static_cast<size_t>(head - 1 - history_start_);
  if (from >= at) return;
  const size_t d = at - from;
  // Distance 1 is the run code's, and larger distances lie beyond the window.
  if (d < 2 || d > lz::kMaxDistance) return;
  const uint32_t len = lz_match_length(history_.data() + from, cur, limit);
  if (len >= kMinMatch) {
    length = len;
    distance = static_cast<uint32_t>(d);
  }
}

}  // namespace jaxpack
