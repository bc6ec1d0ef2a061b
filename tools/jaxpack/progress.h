#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace jaxpack {

// A byte count for people: "812 B", "8.8 KiB", "12.5 MiB", "4.7 GiB".
std::string byte_count_text(uint64_t bytes);

// The progress line's text: "label  42%  12.5 of 30.0 MiB" (the count alone
// when the total is not known; never past 100 %).
std::string progress_text(const std::string& label, uint64_t done, uint64_t total);

// The line that closes a run of "a": "out.jax: 3 files, 12.5 MiB in,
// 4.1 MiB out (32.8 %): headers 12.0 KiB, packed data 4.1 MiB, 1.25 s".
// output_bytes are the archive's, of which header_bytes are its signature
// and block headers and the rest the blocks' data areas; an installer's
// module and catalogue come after them, apart from the ratio: "setup:
// 3 files, 215 B in, 180 B out (83.7 %): headers 120 B, packed data 60 B
// + module 118.5 KiB + catalogue 2.0 KiB, 0.01 s".
std::string summary_text(const std::string& output, uint64_t files, uint64_t input_bytes,
                         uint64_t output_bytes, uint64_t header_bytes, double seconds,
                         uint64_t module_bytes = 0, uint64_t catalogue_bytes = 0);

// One updating line on stderr (progress_text) for long runs. It
// stays silent when stderr is not a terminal, so logs and pipes get no
// carriage-return noise, and redraws at most ten times a second.
class Progress {
 public:
  Progress(std::string label, uint64_t total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void advance(uint64_t bytes);
  // Draws the last state (100 % when all was done) and ends the line, so
  // messages written after it start on a clean line.
  void finish();

 private:
  void draw();

  std::string label_;
  uint64_t total_;
  uint64_t done_ = 0;
  bool active_;
  bool drawn_ = false;
  size_t width_ = 0;
  std::chrono::steady_clock::time_point next_draw_;
};

}  // namespace jaxpack
