#include "tools/jaxpack/lz_parser.h"

#include <algorithm>

namespace jaxpack {

using namespace lz;

LzParser::LzParser(const LzParserLevel& level)
    : level_(level), finder_(level.chain_depth > 64 ? 18 : 16, kWindowSize, kMaxDistance) {
  reset();
}

void LzParser::reset() {
  finder_.reset();
  inserted_ = 0;
  for (auto& d : recent_) d = 0;
  last_length_ = 0;
  set_prices(nullptr);
}

void LzParser::rebase(uint32_t delta) {
  finder_.rebase(delta);
  inserted_ = inserted_ >= delta ? inserted_ - delta : 0;
}

void LzParser::set_prices(const uint8_t* lengths) {
  // Symbols without a code in the last block are priced as rare ones.
  auto price = [&](int index, int fallback) { return 16 * (lengths && lengths[index] ? lengths[index] : fallback); };
  int64_t literal_sum = 0;
  for (int i = 0; i < kMainSymbols; i++) price_main_[i] = price(i, i < 256 ? 9 : 8);
  for (int i = 0; i < 256; i++) literal_sum += price_main_[i];
  for (int i = 0; i < kDistSymbols; i++) price_dist_[i] = price(kMainSymbols + i, 6);
  for (int i = 0; i < kRepLenSymbols; i++) price_replen_[i] = price(kMainSymbols + kDistSymbols + kLowSymbols + i, 4);
  // The average over all byte values undervalues frequent literals a bit,
  // which errs towards matches; the lazy step corrects the worst cases.
  price_literal_avg_ = static_cast<int32_t>(literal_sum / 256);
  if (!lengths) price_literal_avg_ = 8 * 16;
}

int32_t LzParser::match_cost(uint32_t length, uint32_t distance) const {
  if (last_length_ != 0 && distance == recent_[0] && length == last_length_) return price_main_[258];
  for (int k = 0; k < 4; k++) {
    if (recent_[k] == distance && length <= kMaxRepMatch) {
      const int r = length_slot(length - 2);
      return price_main_[259 + k] + price_replen_[r] + 16 * kLengthBits[r];
    }
  }
  if (length == 2) {
    if (distance > 256) return -1;
    const int k = short_slot(distance);
    return price_main_[263 + k] + 16 * kShortBits[k];
  }
  const uint32_t bonus = length_bonus(distance);
  if (length < 3 + bonus || length > 258 + bonus) return -1;
  const int ls = length_slot(length - bonus - 3);
  const int t = distance_slot(distance);
  const int e = kDistanceSlots.bits[t];
  // The low four bits of far distances go through their own table, which
  // mostly saves little; count them as 3.5 bits.
  const int32_t dist_bits = t <= 9 ? 16 * e : 16 * (e - 4) + 56;
  return price_main_[271 + ls] + 16 * kLengthBits[ls] + price_dist_[t] + dist_bits;
}

void LzParser::insert_until(const uint8_t* buf, uint32_t size, uint32_t pos) {
  while (inserted_ < pos && inserted_ + 4 <= size) finder_.insert(buf, inserted_++);
}

LzParser::Choice LzParser::evaluate(const uint8_t* buf, uint32_t size, uint32_t pos) {
  insert_until(buf, size, pos);
  Choice best;
  const uint32_t avail = std::min(size - pos, kMaxMatch);
  if (avail < 2) return best;
  auto consider = [&](uint32_t length, uint32_t distance) {
    const int32_t cost = match_cost(length, distance);
    if (cost < 0) return;
    const int32_t gain = static_cast<int32_t>(length) * price_literal_avg_ - cost;
    if (gain > best.gain) best = {length, distance, gain};
  };
  const uint8_t* cur = buf + pos;
  for (int k = 0; k < 4; k++) {
    const uint32_t d = recent_[k];
    if (d == 0 || d > pos) continue;
    const uint8_t* p = cur - d;
    const uint32_t limit = std::min(avail, kMaxRepMatch);
    const uint32_t len = lz_match_length(p, cur, limit);
    if (len >= 2) {
      consider(len, d);
      // The repeat of the whole last match is the cheapest code of all.
      if (k == 0 && last_length_ != 0 && len > last_length_) consider(last_length_, d);
    }
  }
  LzMatch matches[16];
  const int n = finder_.find(buf, pos, avail, level_.chain_depth, level_.nice_length, matches, 16);
  for (int i = 0; i < n; i++) {
    uint32_t len = matches[i].length;
    const uint32_t d = matches[i].distance;
    consider(len, d);
    // A far match one or two bytes too long for the length codes, or too
    // short to carry its distance, is tried at the nearest length that fits.
    const uint32_t bonus = length_bonus(d);
    if (len > 258 + bonus) consider(258 + bonus, d);
  }
  return best;
}

void LzParser::emit_match(uint32_t length, uint32_t distance, std::vector<LzToken>& out) {
  if (last_length_ != 0 && distance == recent_[0] && length == last_length_) {
    out.push_back({LzTokenKind::last_match, 0, static_cast<uint16_t>(length), distance});
    return;
  }
  for (int k = 0; k < 4; k++) {
    if (recent_[k] == distance && length <= kMaxRepMatch) {
      for (int j = k; j > 0; j--) recent_[j] = recent_[j - 1];
      recent_[0] = distance;
      last_length_ = length;
      out.push_back({LzTokenKind::rep_match, static_cast<uint8_t>(k), static_cast<uint16_t>(length), distance});
      return;
    }
  }
  recent_[3] = recent_[2];
  recent_[2] = recent_[1];
  recent_[1] = recent_[0];
  recent_[0] = distance;
  last_length_ = length;
  out.push_back({length == 2 ? LzTokenKind::short_match : LzTokenKind::long_match, 0,
                 static_cast<uint16_t>(length), distance});
}

uint32_t LzParser::parse(const uint8_t* buf, uint32_t size, uint32_t pos, uint32_t end, std::vector<LzToken>& out) {
  bool have_next = false;
  Choice next;
  while (pos < end) {
    Choice cur = have_next ? next : evaluate(buf, size, pos);
    have_next = false;
    if (cur.gain <= 0) {
      out.push_back({LzTokenKind::literal, buf[pos], 0, 0});
      pos++;
      continue;
    }
    // Long matches are taken at once: a later start rarely beats them by
    // enough to pay for the search.
    if (level_.lazy_steps > 0 && cur.length < level_.lazy_below && pos + 1 < end) {
      next = evaluate(buf, size, pos + 1);
      bool defer = next.gain > cur.gain + 16;
      if (!defer && level_.lazy_steps > 1 && pos + 2 < end && cur.length > 2) {
        const Choice after = evaluate(buf, size, pos + 2);
        if (after.gain > cur.gain + price_literal_avg_ + 16) {
          out.push_back({LzTokenKind::literal, buf[pos], 0, 0});
          pos++;
          have_next = true;
          continue;
        }
      }
      if (defer) {
        out.push_back({LzTokenKind::literal, buf[pos], 0, 0});
        pos++;
        have_next = true;
        continue;
      }
    }
    emit_match(cur.length, cur.distance, out);
    pos += cur.length;
  }
  insert_until(buf, size, pos);
  return pos;
}

}  // namespace jaxpack
