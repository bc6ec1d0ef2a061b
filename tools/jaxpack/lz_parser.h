#pragma once
#include <cstdint>
#include <vector>

#include "tools/jaxpack/lz_codes.h"
#include "tools/jaxpack/lz_match_finder.h"

namespace jaxpack {

// filter_record is never produced by the parser: the encoder splices it in,
// with distance indexing the encoder's list of record bytes.
enum class LzTokenKind : uint8_t { literal, long_match, rep_match, short_match, last_match, filter_record };

// One main-table decision. The parser has already chosen which code to use,
// since that depends on the recent distances at this point of the stream.
struct LzToken {
  LzTokenKind kind;
  uint8_t value;  // the literal, or the recent-distance index for rep_match
  uint16_t length;
  uint32_t distance;
};

struct LzParserLevel {
  int chain_depth;
  uint32_t nice_length;
  int lazy_steps;       // 0 greedy, 1 or 2 positions looked ahead, 3 cheapest path
  uint32_t lazy_below;  // matches this long are taken without looking ahead
};

// Turns bytes into tokens while keeping the decoder's match state: the four
// recent distances and the last match length.
class LzParser {
 public:
  explicit LzParser(const LzParserLevel& level);

  void reset();
  // Parses buf[pos .. end) (matches may read up to size); returns where it
  // stopped, which may be past end when a match crossed it. Tokens are
  // appended to out.
  uint32_t parse(const uint8_t* buf, uint32_t size, uint32_t pos, uint32_t end, std::vector<LzToken>& out);
  // How many of the bytes in probe long matches into buf[0 .. pos) would
  // cover, from a quick look at every few positions: the bytes buf holds
  // up to pos are entered into the match finder first (as parsing would).
  size_t history_matches(const uint8_t* buf, uint32_t size, uint32_t pos, const uint8_t* probe,
                         size_t length);
  // The buffer lost its first delta bytes.
  void rebase(uint32_t delta);
  // Bit costs taken from the code lengths of the block just written; they
  // steer the choice between literals and the different match codes.
  void set_prices(const uint8_t* lengths);

 private:
  // The decoder's match state at a point of the stream.
  struct MatchState {
    uint32_t recent[4] = {};
    uint32_t last_length = 0;
  };
  struct Choice {
    uint32_t length = 0;
    uint32_t distance = 0;
    int32_t gain = 0;  // bits saved against literals, in 1/16 bits
  };
  Choice evaluate(const uint8_t* buf, uint32_t size, uint32_t pos);
  // Bits (in 1/16) of a match in state s, -1 when no code can express it.
  int32_t match_cost(const MatchState& s, uint32_t length, uint32_t distance) const;
  static void advance(MatchState& s, uint32_t length, uint32_t distance);
  uint32_t parse_optimal(const uint8_t* buf, uint32_t size, uint32_t pos, uint32_t end,
                         std::vector<LzToken>& out);
  void insert_until(const uint8_t* buf, uint32_t size, uint32_t pos);
  void emit_match(uint32_t length, uint32_t distance, std::vector<LzToken>& out);

  LzParserLevel level_;
  LzMatchFinder finder_;
  uint32_t inserted_ = 0;
  MatchState state_;
  struct Node {
    int64_t cost;
    uint32_t length;  // of the step arriving here; 0 a literal
    uint32_t distance;
    MatchState state;
  };
  std::vector<Node> nodes_;
  int32_t price_main_[lz::kMainSymbols];
  int32_t price_dist_[lz::kDistSymbols];
  int32_t price_replen_[lz::kRepLenSymbols];
  int32_t price_literal_avg_ = 8 * 16;
};

}  // namespace jaxpack
