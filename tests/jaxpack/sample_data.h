#pragma once
// Test input shared by the packing tests.
#include <cstdint>
#include <random>
#include <vector>

// Incompressible but reproducible bytes.
inline std::vector<uint8_t> random_data(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out(size);
  for (auto& b : out) b = static_cast<uint8_t>(rng());
  return out;
}
