#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Reproducible inputs for the PPM tests: text of a few hundred words, binary
// records in the manner of program code and tables, and noise.
namespace ppm_test_data {

inline uint32_t next_random(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

inline std::vector<uint8_t> text(size_t size, uint32_t seed = 1) {
  static const char* const kWords[] = {
      "the",     "of",     "and",     "to",       "in",      "is",      "that",   "for",   "it",     "as",
      "with",    "was",    "on",      "be",       "at",      "by",      "this",   "had",   "not",    "are",
      "but",     "from",   "or",      "have",     "an",      "they",    "which",  "one",   "you",    "were",
      "archive", "folder", "install", "window",   "decoder", "context", "symbol", "model", "buffer", "return",
      "static",  "const",  "struct",  "uint32_t", "value",   "length",  "offset", "table", "count",  "index"};
  constexpr size_t kWordCount = sizeof kWords / sizeof kWords[0];
  std::string out;
  out.reserve(size + 32);
  uint32_t words = 0;
  while (out.size() < size) {
    // A skewed choice, so that some words are far more common than others;
    // numbers widen the vocabulary enough to fill small arenas.
    const uint32_t r = next_random(seed);
    const uint32_t pick = (r % kWordCount) * ((r >> 12) % kWordCount) / kWordCount;
    out += kWords[pick];
    if ((r >> 20) % 11 == 0) out += std::to_string(next_random(seed) % 100000);
    out += ++words % 13 == 0 ? ".\n" : " ";
  }
  out.resize(size);
  return {out.begin(), out.end()};
}

inline std::vector<uint8_t> binary(size_t size, uint32_t seed = 2) {
  std::vector<uint8_t> out;
  out.reserve(size + 16);
  static const uint8_t kOpcodes[][3] = {{0x8B, 0x45, 0x08}, {0x89, 0x45, 0xFC}, {0xE8, 0, 0},
                                        {0x83, 0xC4, 0x04}, {0x55, 0x8B, 0xEC}, {0x5D, 0xC3, 0x90},
                                        {0x6A, 0x00, 0x50}};
  while (out.size() < size) {
    const uint32_t r = next_random(seed);
    if (r % 4 == 0) {
      // A table entry: a little-endian address that grows slowly.
      const uint32_t address = 0x10001000u + static_cast<uint32_t>(out.size()) * 3 + (r % 16);
      for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(address >> (8 * i)));
    } else {
      const uint8_t* op = kOpcodes[r % 7];
      out.insert(out.end(), op, op + 3);
      if (op[0] == 0xE8) out.push_back(static_cast<uint8_t>(r >> 16));
    }
  }
  out.resize(size);
  return out;
}

inline std::vector<uint8_t> noise(size_t size, uint32_t seed = 3) {
  std::vector<uint8_t> out(size);
  for (uint8_t& b : out) b = static_cast<uint8_t>(next_random(seed));
  return out;
}

}  // namespace ppm_test_data
