/*
 * Finds earlier copies of the bytes at a position. It uses hash chains keyed on four bytes, plus a
 * single most-recent slot for each 3-byte hash and each 2-byte prefix. insert() in the header
 * links each position to the previous head of its hash. find() and longest_for() walk from that
 * head down through chain_, stopping at the depth, distance or reach limit. rebase() moves every
 * stored position down after the caller drops the head of its buffer, and reset() forgets all
 * heads.
 */
#include "tools/jaxpack/lz_match_finder.h"

#include <algorithm>

namespace jaxpack {

// window_mask_ only acts as a modulo when window_size is a power of two. A position's link lives
// in slot pos & window_mask_, so a position window_size newer overwrites it.
LzMatchFinder::LzMatchFinder(int hash_bits, uint32_t window_size, uint32_t max_distance)
    : hash_bits_(hash_bits),
      window_mask_(window_size - 1),
      max_distance_(max_distance),
      head_(size_t{1} << hash_bits, -1),
      chain_(window_size, -1),
      last3_(size_t{1} << kLast3Bits, -1),
      last2_(65536, -1) {}

void LzMatchFinder::reset() {
  // The chains need no clearing (16 MiB, a cost every small file would pay
  // when packed on its own): a walk starts at a head entered after the
  // reset, and insert() writes a position's link before any walk reaches it.
  std::fill(head_.begin(), head_.end(), -1);
  std::fill(last3_.begin(), last3_.end(), -1);
  std::fill(last2_.begin(), last2_.end(), -1);
}

void LzMatchFinder::rebase(uint32_t delta) {
  auto shift = [delta](std::vector<int32_t>& v) {
    // Positions inside the dropped head become -1. With delta 65536, 70000 becomes 4464 and 1000
    // becomes -1. The comparison is done in int64 so that a delta above INT32_MAX is not cast to a
    // negative int32.
    for (auto& x : v) x = x >= static_cast<int64_t>(delta) ? x - static_cast<int32_t>(delta) : -1;
  };
  shift(head_);
  shift(chain_);
  shift(last3_);
  shift(last2_);
}

int LzMatchFinder::find(const uint8_t* buf, uint32_t pos, uint32_t avail, int depth, uint32_t nice,
                        LzMatch* out, int max_out) const {
  int found = 0;
  // Starting best at 1 makes the first chain candidate pass the check at byte 1.
  uint32_t best = 1;
  if (avail >= 2) {
    const int32_t c2 = last2_[buf[pos] | (buf[pos + 1] << 8)];
    if (c2 >= 0 && pos - static_cast<uint32_t>(c2) <= 256) {
      out[found++] = {2, pos - static_cast<uint32_t>(c2)};
      best = 2;
    }
  }
  // The slots and chains are reached through hashes of up to four bytes, so shorter tails stop
  // here.
  if (avail < 4) return found;
  const uint8_t* cur = buf + pos;
  const uint32_t limit = std::min(avail, nice);
  const int32_t c3 = last3_[hash3(cur)];
  // The 3-byte slot is only used within 8192 bytes. It is keyed on a hash, so the len >= 3 test
  // below is what rules out collisions.
  if (c3 >= 0 && pos - static_cast<uint32_t>(c3) < 0x2000) {
    const uint8_t* p = buf + c3;
    const uint32_t len = lz_match_length(p, cur, limit);
    if (len >= 3) {
      best = len;
      out[found++] = {len, pos - static_cast<uint32_t>(c3)};
      // A match that reaches limit cannot be beaten.
      if (len >= limit) return found;
    }
  }
  int32_t cand = head_[hash4(cur)];
  while (cand >= 0 && depth-- > 0) {
    const uint32_t dist = pos - static_cast<uint32_t>(cand);
    // Chains run towards older positions, so once one candidate is too far, every later one is
    // too.
    if (dist > max_distance_ || dist == 0) break;
    const uint8_t* p = buf + cand;
    // A candidate can only beat the best so far if it matches one byte further.
    if (p[best] == cur[best] && p[0] == cur[0] && p[1] == cur[1]) {
      const uint32_t len = lz_match_length(p, cur, limit);
      if (len > best) {
        best = len;
        // When out is full, the last entry is replaced, so out keeps its increasing lengths with
        // the longest last.
        if (found < max_out)
          out[found++] = {len, dist};
        else
          out[found - 1] = {len, dist};
        if (len >= limit) break;
      }
    }
    const int32_t next = chain_[static_cast<uint32_t>(cand) & window_mask_];
    // A link that is not older than its position means the slot was overwritten by a newer
    // position one window later; the rest of the chain is gone.
    if (next >= cand) break;
    cand = next;
  }
  return found;
}

uint32_t LzMatchFinder::longest_for(const uint8_t* buf, uint32_t size, const uint8_t* probe, uint32_t avail,
                                    int depth, uint32_t reach) const {
  if (avail < 4) return 0;
  uint32_t best = 0;
  int32_t cand = head_[hash4(probe)];
  while (cand >= 0 && static_cast<uint32_t>(cand) < size && depth-- > 0) {
    // Distances are measured from size, where the probe's bytes would begin.
    if (size - static_cast<uint32_t>(cand) > reach) break;
    const uint32_t len =
        lz_match_length(buf + cand, probe, std::min(avail, size - static_cast<uint32_t>(cand)));
    best = std::max(best, len);
    const int32_t next = chain_[static_cast<uint32_t>(cand) & window_mask_];
    if (next >= cand) break;
    cand = next;
  }
  return best;
}

}  // namespace jaxpack
