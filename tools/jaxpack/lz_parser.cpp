#include "tools/jaxpack/lz_parser.h"

#include <algorithm>
#include <cstdint>

namespace jaxpack {

using namespace lz;

LzParser::LzParser(const LzParserLevel& level)
    : level_(level), finder_(level.chain_depth > 64 ? 18 : 16, kWindowSize, kMaxDistance) {
  reset();
}

void LzParser::reset() {
  finder_.reset();
  inserted_ = 0;
  state_ = MatchState{};
  set_prices(nullptr);
}

void LzParser::rebase(uint32_t delta) {
  finder_.rebase(delta);
  inserted_ = inserted_ >= delta ? inserted_ - delta : 0;
}

size_t LzParser::history_matches(const uint8_t* buf, uint32_t size, uint32_t pos, const uint8_t* probe,
                                 size_t length) {
  // A match this long pays whatever the tables; looking every 64 bytes
  // finds the copies of earlier files that matter here at little cost. The
  // walk goes deep: over a window of random bytes a chain holds a hundred
  // positions, and the copy's may be the oldest.
  constexpr uint32_t kLongMatch = 32;
  constexpr size_t kStep = 64;
  constexpr int kDepth = 512;
  insert_until(buf, size, pos);
  const uint32_t reach = kMaxDistance > length ? kMaxDistance - static_cast<uint32_t>(length) : 0;
  size_t covered = 0;
  for (size_t at = 0; at + 4 <= length;) {
    const uint32_t avail = static_cast<uint32_t>(std::min<size_t>(length - at, kMaxMatch));
    const uint32_t found = finder_.longest_for(buf, size, probe + at, avail, kDepth, reach);
    if (found >= kLongMatch) {
      covered += found;
      at += found;
    } else {
      at += kStep;
    }
  }
  return covered;
}

void LzParser::set_prices(const uint8_t* lengths) {
  // Symbols without a code in the last block are priced as rare ones.
  auto price = [&](int index, int fallback) {
    return 16 * (lengths && lengths[index] ? lengths[index] : fallback);
  };
  int64_t literal_sum = 0;
  for (int i = 0; i < kMainSymbols; i++) price_main_[i] = price(i, i < 256 ? 9 : 8);
  for (int i = 0; i < 256; i++) literal_sum += price_main_[i];
  for (int i = 0; i < kDistSymbols; i++) price_dist_[i] = price(kMainSymbols + i, 6);
  for (int i = 0; i < kRepLenSymbols; i++)
    price_replen_[i] = price(kMainSymbols + kDistSymbols + kLowSymbols + i, 4);
  // The average over all byte values undervalues frequent literals a bit,
  // which errs towards matches; the lazy step corrects the worst cases.
  price_literal_avg_ = static_cast<int32_t>(literal_sum / 256);
  if (!lengths) price_literal_avg_ = 8 * 16;
}

int32_t LzParser::match_cost(const MatchState& s, uint32_t length, uint32_t distance) const {
  if (s.last_length != 0 && distance == s.recent[0] && length == s.last_length) return price_main_[258];
  for (int k = 0; k < 4; k++) {
    if (s.recent[k] == distance && length <= kMaxRepMatch) {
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
  // What the covered bytes would cost as literals, byte by byte for the
  // first ones (skewed literal statistics matter most for short matches).
  int32_t literal_prefix[33];
  literal_prefix[0] = 0;
  for (uint32_t i = 0; i < 32; i++)
    literal_prefix[i + 1] = literal_prefix[i] + (i < avail ? price_main_[buf[pos + i]] : price_literal_avg_);
  auto consider = [&](uint32_t length, uint32_t distance) {
    const int32_t cost = match_cost(state_, length, distance);
    if (cost < 0) return;
    const int32_t literals =
        length <= 32 ? literal_prefix[length]
                     : literal_prefix[32] + static_cast<int32_t>(length - 32) * price_literal_avg_;
    const int32_t gain = literals - cost;
    if (gain > best.gain) best = {length, distance, gain};
  };
  const uint8_t* cur = buf + pos;
  for (int k = 0; k < 4; k++) {
    const uint32_t d = state_.recent[k];
    if (d == 0 || d > pos) continue;
    const uint8_t* p = cur - d;
    const uint32_t limit = std::min(avail, kMaxRepMatch);
    const uint32_t len = lz_match_length(p, cur, limit);
    if (len >= 2) {
      consider(len, d);
      // The repeat of the whole last match is the cheapest code of all.
      if (k == 0 && state_.last_length != 0 && len > state_.last_length) consider(state_.last_length, d);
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

void LzParser::advance(MatchState& s, uint32_t length, uint32_t distance) {
  if (s.last_length != 0 && distance == s.recent[0] && length == s.last_length) return;
  for (int k = 0; k < 4; k++) {
    if (s.recent[k] == distance && length <= kMaxRepMatch) {
      for (int j = k; j > 0; j--) s.recent[j] = s.recent[j - 1];
      s.recent[0] = distance;
      s.last_length = length;
      return;
    }
  }
  s.recent[3] = s.recent[2];
  s.recent[2] = s.recent[1];
  s.recent[1] = s.recent[0];
  s.recent[0] = distance;
  s.last_length = length;
}

void LzParser::emit_match(uint32_t length, uint32_t distance, std::vector<LzToken>& out) {
  // The same order of preference as match_cost and advance.
  const MatchState& s = state_;
  LzToken token{LzTokenKind::long_match, 0, static_cast<uint16_t>(length), distance};
  if (s.last_length != 0 && distance == s.recent[0] && length == s.last_length) {
    token.kind = LzTokenKind::last_match;
  } else {
    int k = 0;
    while (k < 4 && !(s.recent[k] == distance && length <= kMaxRepMatch)) k++;
    if (k < 4) {
      token.kind = LzTokenKind::rep_match;
      token.value = static_cast<uint8_t>(k);
    } else if (length == 2) {
      token.kind = LzTokenKind::short_match;
    }
  }
  out.push_back(token);
  advance(state_, length, distance);
}

// Cheapest path through a stretch of positions, each step a literal or a
// match of any length up to the longest found, priced with the last block's
// code lengths in the match state the path itself arrives with.
uint32_t LzParser::parse_optimal(const uint8_t* buf, uint32_t size, uint32_t pos, uint32_t end,
                                 std::vector<LzToken>& out) {
  constexpr uint32_t kStretch = 4096;
  while (pos < end) {
    const uint32_t n = std::min(end - pos, kStretch);
    nodes_.assign(n + 1, Node{INT64_MAX, 0, 0, {}});
    nodes_[0].cost = 0;
    nodes_[0].state = state_;
    LzMatch matches[16];
    for (uint32_t i = 0; i < n; i++) {
      const Node here = nodes_[i];
      const uint32_t at = pos + i;
      insert_until(buf, size, at);
      if (here.cost == INT64_MAX) continue;
      auto relax = [&](uint32_t to, int64_t cost, uint32_t length, uint32_t distance) {
        Node& node = nodes_[to];
        if (cost >= node.cost) return;
        node.cost = cost;
        node.length = length;
        node.distance = distance;
        node.state = here.state;
        if (length) advance(node.state, length, distance);
      };
      relax(i + 1, here.cost + price_main_[buf[at]], 0, 0);
      const uint32_t avail = std::min({size - at, kMaxMatch, n - i});
      if (avail < 2) continue;
      auto try_lengths = [&](uint32_t from, uint32_t to, uint32_t distance) {
        // A long run is taken whole: its shorter versions only cost time.
        if (to >= level_.nice_length) from = std::max(from, to - 1);
        for (uint32_t len = from; len <= to; len++) {
          const int32_t cost = match_cost(here.state, len, distance);
          if (cost >= 0) relax(i + len, here.cost + cost, len, distance);
        }
      };
      uint32_t longest = 0;
      for (int k = 0; k < 4; k++) {
        const uint32_t d = here.state.recent[k];
        if (d == 0 || d > at) continue;
        const uint32_t len = lz_match_length(buf + at - d, buf + at, std::min(avail, kMaxRepMatch));
        if (len >= 2) try_lengths(2, len, d);
        longest = std::max(longest, len);
      }
      const int found = finder_.find(buf, at, avail, level_.chain_depth, level_.nice_length, matches, 16);
      uint32_t covered = 1;
      for (int j = 0; j < found; j++) {
        try_lengths(covered + 1, matches[j].length, matches[j].distance);
        covered = matches[j].length;
      }
      longest = std::max(longest, covered);
      // Inside a long match every later start is worse; skip ahead to save
      // the searches, leaving the positions to the chains.
      if (longest >= level_.nice_length && i + longest < n) {
        for (uint32_t k = i + 1; k < i + longest; k++) insert_until(buf, size, pos + k);
        for (uint32_t k = i + 1; k < i + longest; k++) nodes_[k].cost = INT64_MAX;
        i += longest - 1;
      }
    }
    std::vector<const Node*> path;
    for (uint32_t i = n; i > 0;) {
      const Node& node = nodes_[i];
      path.push_back(&node);
      i -= node.length ? node.length : 1;
    }
    uint32_t at = pos;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      if ((*it)->length == 0) {
        out.push_back({LzTokenKind::literal, buf[at], 0, 0});
        at++;
      } else {
        emit_match((*it)->length, (*it)->distance, out);
        at += (*it)->length;
      }
    }
    pos += n;
  }
  insert_until(buf, size, pos);
  return pos;
}

uint32_t LzParser::parse(const uint8_t* buf, uint32_t size, uint32_t pos, uint32_t end,
                         std::vector<LzToken>& out) {
  if (level_.lazy_steps >= 3) return parse_optimal(buf, size, pos, end, out);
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
