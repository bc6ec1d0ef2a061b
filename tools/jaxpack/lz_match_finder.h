#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/byte_order.h"

namespace jaxpack {

// Common prefix length of a and b, at most limit; eight bytes at a time.
inline uint32_t lz_match_length(const uint8_t* a, const uint8_t* b, uint32_t limit) {
  uint32_t len = 0;
  while (len + 8 <= limit) {
    uint64_t x, y;
    std::memcpy(&x, a + len, 8);
    std::memcpy(&y, b + len, 8);
    if (x != y) return len + static_cast<uint32_t>(__builtin_ctzll(x ^ y) >> 3);
    len += 8;
  }
  while (len < limit && a[len] == b[len]) len++;
  return len;
}

struct LzMatch {
  uint32_t length = 0;
  uint32_t distance = 0;
};

// Hash chains over the window, keyed on four bytes. Positions are indexes into the caller's
// buffer; when the caller drops the buffer's head it calls rebase with the
// same count, a multiple of the window size so the chain slots stay put.
class LzMatchFinder {
 public:
  LzMatchFinder(int hash_bits, uint32_t window_size, uint32_t max_distance);

  void reset();
  void rebase(uint32_t delta);

  // Enters position pos (needs 4 readable bytes at pos) into the chains.
  void insert(const uint8_t* buf, uint32_t pos) {
    const uint32_t h = hash4(buf + pos);
    chain_[pos & window_mask_] = head_[h];
    head_[h] = static_cast<int32_t>(pos);
    last3_[hash3(buf + pos)] = static_cast<int32_t>(pos);
    last2_[buf[pos] | (buf[pos + 1] << 8)] = static_cast<int32_t>(pos);
  }

  // Longest matches found by walking at most depth links, in increasing
  // length; each entry is the nearest match of its length. Also a 2-byte
  // match within 256 bytes (the only far 2-byte copies the codes allow).
  // Call before insert(pos). Returns the number stored in out.
  int find(const uint8_t* buf, uint32_t pos, uint32_t avail, int depth, uint32_t nice, LzMatch* out,
           int max_out) const;

  // The longest match for bytes that are not in the buffer (yet) among the
  // positions entered, walking at most depth links: probe has avail bytes,
  // buf has size, and a match may start no further than reach back from size.
  uint32_t longest_for(const uint8_t* buf, uint32_t size, const uint8_t* probe, uint32_t avail, int depth,
                       uint32_t reach) const;

 private:
  static uint32_t read3(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16); }
  static uint32_t hash3(const uint8_t* p) { return (read3(p) * 0x9E3779B1u) >> (32 - kLast3Bits); }
  uint32_t hash4(const uint8_t* p) const { return (load_le32(p) * 0x9E3779B1u) >> (32 - hash_bits_); }
  static constexpr int kLast3Bits = 16;

  int hash_bits_;
  uint32_t window_mask_;
  uint32_t max_distance_;
  std::vector<int32_t> head_;
  std::vector<int32_t> chain_;
  // Most recent position per 3-byte and 2-byte prefix: the chains are keyed
  // on four bytes, which keeps them short, and three-byte matches only pay
  // at near distances anyway.
  std::vector<int32_t> last3_;
  std::vector<int32_t> last2_;
};

}  // namespace jaxpack
