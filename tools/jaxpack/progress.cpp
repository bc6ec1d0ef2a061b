#include "tools/jaxpack/progress.h"

#include <unistd.h>

#include <cstdio>

namespace jaxpack {
namespace {
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
// Short runs finish before the first redraw and never show a line.
constexpr auto kFirstDrawDelay = std::chrono::milliseconds(500);
}  // namespace

Progress::Progress(std::string label, uint64_t total)
    : label_(std::move(label)),
      total_(total),
      active_(isatty(STDERR_FILENO) == 1),
      next_draw_(std::chrono::steady_clock::now() + kFirstDrawDelay) {}

Progress::~Progress() { finish(); }

void Progress::advance(uint64_t bytes) {
  done_ += bytes;
  if (!active_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < next_draw_) return;
  next_draw_ = now + kRedrawInterval;
  draw();
}

void Progress::draw() {
  const double mib = static_cast<double>(done_) / (1024.0 * 1024.0);
  if (total_ > 0) {
    const uint64_t shown = done_ < total_ ? done_ : total_;
    const unsigned percent = static_cast<unsigned>(shown * 100 / total_);
    std::fprintf(stderr, "\r%s %3u%%  %.1f MiB ", label_.c_str(), percent, mib);
  } else {
    std::fprintf(stderr, "\r%s  %.1f MiB ", label_.c_str(), mib);
  }
  std::fflush(stderr);
  drawn_ = true;
}

void Progress::finish() {
  if (!drawn_) return;
  std::fprintf(stderr, "\r%*s\r", static_cast<int>(label_.size() + 24), "");
  std::fflush(stderr);
  drawn_ = false;
}

}  // namespace jaxpack
