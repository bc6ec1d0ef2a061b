#pragma once
#include <chrono>
#include <cstdint>
#include <string>

namespace jaxpack {

// One updating line on stderr ("label  42%  12.5 MiB") for long runs. It
// stays silent when stderr is not a terminal, so logs and pipes get no
// carriage-return noise, and redraws at most ten times a second.
class Progress {
 public:
  Progress(std::string label, uint64_t total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void advance(uint64_t bytes);
  // Clears the line; messages written after it start on a clean line.
  void finish();

 private:
  void draw();

  std::string label_;
  uint64_t total_;
  uint64_t done_ = 0;
  bool active_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point next_draw_;
};

}  // namespace jaxpack
