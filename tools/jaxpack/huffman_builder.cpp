/*
 * Builds length-limited Huffman code lengths from symbol frequencies, then canonical codes for
 * them. build_code_lengths reruns huffman_lengths, halving the weights until the longest code fits
 * max_bits. build_canonical_codes then turns the lengths into code values.
 */
#include "tools/jaxpack/huffman_builder.h"

#include <algorithm>
#include <queue>
#include <vector>

namespace jaxpack {

namespace {

// Plain Huffman lengths; returns the longest.
int huffman_lengths(const std::vector<uint64_t>& weight, const std::vector<int>& symbols, uint8_t* lengths) {
  struct Node {
    uint64_t weight;
    int index;
  };
  // This comparator makes the queue pop the lightest node first, with ties in index order, so the
  // lengths are deterministic.
  auto heavier = [](const Node& a, const Node& b) {
    return a.weight != b.weight ? a.weight > b.weight : a.index > b.index;
  };
  std::priority_queue<Node, std::vector<Node>, decltype(heavier)> heap(heavier);
  const int n = static_cast<int>(symbols.size());
  std::vector<int> parent(2 * n, -1);
  for (int i = 0; i < n; i++) heap.push({weight[i], i});
  int next = n;
  while (heap.size() > 1) {
    Node a = heap.top();
    heap.pop();
    Node b = heap.top();
    heap.pop();
    // Leaves are 0 to n - 1 and each merge takes the next index, so a parent's index is always
    // above its children's. The root, next - 1, has depth 0, which lets the loop below fill depths
    // from the top down.
    parent[a.index] = parent[b.index] = next;
    heap.push({a.weight + b.weight, next++});
  }
  std::vector<int> depth(next, 0);
  for (int i = next - 2; i >= 0; i--) depth[i] = depth[parent[i]] + 1;
  int longest = 0;
  for (int i = 0; i < n; i++) {
    lengths[symbols[i]] = static_cast<uint8_t>(std::min(depth[i], 255));
    longest = std::max(longest, depth[i]);
  }
  return longest;
}

}  // namespace

void build_code_lengths(const uint32_t* freq, int count, int max_bits, uint8_t* lengths) {
  std::vector<int> symbols;
  std::vector<uint64_t> weight;
  for (int i = 0; i < count; i++) {
    lengths[i] = 0;
    if (freq[i] > 0) {
      symbols.push_back(i);
      weight.push_back(freq[i]);
    }
  }
  if (symbols.empty()) return;
  if (symbols.size() == 1) {
    lengths[symbols[0]] = 1;
    return;
  }
  // Flattening the weights until the tree fits keeps the rare symbols'
  // relative order and costs little: it only triggers on very skewed blocks.
  while (huffman_lengths(weight, symbols, lengths) > max_bits) {
    // The | 1 keeps every weight nonzero; once all weights are 1 the tree is balanced, so the loop
    // ends whenever max_bits can hold the used symbols at all.
    for (auto& w : weight) w = (w >> 1) | 1;
  }
}

void build_canonical_codes(const uint8_t* lengths, int count, uint16_t* codes) {
  int per_length[17] = {};
  for (int i = 0; i < count; i++) per_length[lengths[i] & 0xF]++;
  per_length[0] = 0;
  uint32_t next[17] = {};
  uint32_t code = 0;
  for (int n = 1; n <= 16; n++) {
    // Example: lengths 1, 2 and 2 give next[1] = 0 and next[2] = (0 + 1) << 1 = 2, so the codes
    // are 0, 10 and 11. Clearing per_length[0] keeps unused symbols from shifting the codes.
    code = (code + per_length[n - 1]) << 1;
    next[n] = code;
  }
  for (int i = 0; i < count; i++) {
    const int n = lengths[i] & 0xF;
    codes[i] = n ? static_cast<uint16_t>(next[n]++) : 0;
  }
}

}  // namespace jaxpack
