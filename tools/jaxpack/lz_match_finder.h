#pragma once
#include <cstdint>
#include <vector>

namespace jaxpack {

struct LzMatch {
  uint32_t length = 0;
  uint32_t distance = 0;
};

// Hash chains over the window. Positions are indexes into the caller's
// buffer; when the caller drops the buffer's head it calls rebase with the
// same count, a multiple of the window size so the chain slots stay put.
class LzMatchFinder {
 public:
  LzMatchFinder(int hash_bits, uint32_t window_size, uint32_t max_distance);

  void reset();
  void rebase(uint32_t delta);

  // Enters position pos (needs 3 readable bytes at pos) into the chains.
  void insert(const uint8_t* buf, uint32_t pos) {
    const uint32_t h = hash3(buf + pos);
    chain_[pos & window_mask_] = head_[h];
    head_[h] = static_cast<int32_t>(pos);
    last2_[buf[pos] | (buf[pos + 1] << 8)] = static_cast<int32_t>(pos);
  }

  // Longest matches found by walking at most depth links, in increasing
  // length; each entry is the nearest match of its length. Also a 2-byte
  // match within 256 bytes (the only far 2-byte copies the codes allow).
  // Call before insert(pos). Returns the number stored in out.
  int find(const uint8_t* buf, uint32_t pos, uint32_t avail, int depth, uint32_t nice, LzMatch* out,
           int max_out) const;

 private:
  static uint32_t read3(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16); }
  uint32_t hash3(const uint8_t* p) const { return (read3(p) * 0x9E3779B1u) >> (32 - hash_bits_); }

  int hash_bits_;
  uint32_t window_mask_;
  uint32_t max_distance_;
  std::vector<int32_t> head_;
  std::vector<int32_t> chain_;
  std::vector<int32_t> last2_;
};

}  // namespace jaxpack
