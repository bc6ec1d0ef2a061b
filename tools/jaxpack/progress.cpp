/*
 * Turns byte counts, progress and the closing summary into text, and keeps one updating progress
 * line on stderr. A Progress object adds up bytes through advance, which draws only when stderr is
 * a terminal, not before the first-draw delay has passed, and then at most once per redraw
 * interval. finish, which the destructor also runs, draws the final state and ends the line. It
 * does so only when something was drawn before.
 */
#include "tools/jaxpack/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace jaxpack {
namespace {
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
// Short runs finish before the first redraw and never show a line.
constexpr auto kFirstDrawDelay = std::chrono::milliseconds(500);
}  // namespace

std::string byte_count_text(uint64_t bytes) {
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  char text[48];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
    return text;
  }
  // Units start at KiB and stop at TiB, so larger counts stay in TiB. For example, 13107200 bytes
  // is 12800.0 KiB after this division, and then 12.5 MiB after one pass of the loop.
  double value = static_cast<double>(bytes) / 1024.0;
  size_t unit = 0;
  while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
    value /= 1024.0;
    unit++;
  }
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

std::string progress_text(const std::string& label, uint64_t done, uint64_t total) {
  char text[64];
  if (total == 0) {
    std::snprintf(text, sizeof text, "  %s", byte_count_text(done).c_str());
    return label + text;
  }
  // Clamping done to total keeps both the percent and the shown count at or below the total, even
  // when more bytes arrive than announced.
  const uint64_t shown = done < total ? done : total;
  // In floating point: done * 100 could overflow.
  const unsigned percent =
      static_cast<unsigned>(static_cast<double>(shown) * 100.0 / static_cast<double>(total));
  std::snprintf(text, sizeof text, " %3u%%  %s of %s", percent, byte_count_text(shown).c_str(),
                byte_count_text(total).c_str());
  return label + text;
}

std::string summary_text(const std::string& output, uint64_t files, uint64_t input_bytes,
                         uint64_t output_bytes, uint64_t header_bytes, double seconds, uint64_t module_bytes,
                         uint64_t catalogue_bytes) {
  char text[224];
  char ratio[32] = "";
  if (input_bytes > 0) {
    std::snprintf(ratio, sizeof ratio, " (%.1f %%)",
                  static_cast<double>(output_bytes) * 100.0 / static_cast<double>(input_bytes));
  }
  // Clamped so that output_bytes - headers below cannot wrap around when more header bytes are
  // reported than output bytes.
  const uint64_t headers = header_bytes < output_bytes ? header_bytes : output_bytes;
  std::string apart;
  if (module_bytes > 0) apart += " + module " + byte_count_text(module_bytes);
  if (catalogue_bytes > 0) apart += " + catalogue " + byte_count_text(catalogue_bytes);
  std::snprintf(text, sizeof text, ": %llu file%s, %s in, %s out%s: headers %s, packed data %s%s, %.2f s",
                static_cast<unsigned long long>(files), files == 1 ? "" : "s",
                byte_count_text(input_bytes).c_str(), byte_count_text(output_bytes).c_str(), ratio,
                byte_count_text(headers).c_str(), byte_count_text(output_bytes - headers).c_str(),
                apart.c_str(), seconds);
  return output + text;
}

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
  // The deadline counts from now, not from the last deadline, so a stalled run does not draw
  // several times in a row once it resumes.
  next_draw_ = now + kRedrawInterval;
  draw();
}

void Progress::draw() {
  const std::string text = progress_text(label_, done_, total_);
  // Pads over a longer line drawn before.
  std::fprintf(stderr, "\r%-*s", static_cast<int>(width_), text.c_str());
  // width_ only grows, so the next draw pads its text to the widest line drawn so far.
  width_ = std::max(width_, text.size());
  std::fflush(stderr);
  drawn_ = true;
}

void Progress::finish() {
  // Because drawn_ is reset below, calling finish again (for example from the destructor after an
  // explicit finish) prints nothing.
  if (!drawn_) return;
  draw();
  std::fputc('\n', stderr);
  std::fflush(stderr);
  drawn_ = false;
}

}  // namespace jaxpack
