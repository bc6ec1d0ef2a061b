#pragma once
// What every benchmark program shares: the clock, reproducible input, the
// best-of-n rule and the one summary line that scripts/bench promises.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// Thread CPU time: the machine is shared, and wall time would charge a run
// for whatever else happens to be running.
inline double thread_cpu_seconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU time of the child processes waited for so far (the programs a
// benchmark runs through the shell).
inline double children_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Runs a shell command: its exit code, or -1 when it did not exit.
inline int run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A path in single quotes, for a shell command.
inline std::string quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// Incompressible but reproducible bytes (a linear congruential sequence).
inline std::vector<uint8_t> pseudo_random_bytes(size_t size, uint32_t seed = 0x9E3779B9u) {
  std::vector<uint8_t> data(size);
  for (uint8_t& b : data) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(seed >> 24);
  }
  return data;
}

// The shortest of several runs of fn, in thread CPU seconds.
template <typename Fn>
double best_seconds(int runs, Fn fn) {
  double best = 1e30;
  for (int run = 0; run < runs; ++run) {
    const double start = thread_cpu_seconds();
    fn();
    const double took = thread_cpu_seconds() - start;
    if (took < best) best = took;
  }
  return best;
}

// Best thread CPU time of a contender over the rounds it is timed in, and
// whether every round's output came out right. Contenders take turns round
// by round, so that a busy spell on the machine does not hit only one.
struct Contender {
  double best_seconds = 1e30;
  bool ok = true;
  void time(const std::function<bool()>& run) {
    const double start = thread_cpu_seconds();
    ok = run() && ok;
    const double took = thread_cpu_seconds() - start;
    if (took < best_seconds) best_seconds = took;
  }
};

inline double mb_per_s(size_t bytes, double seconds) { return static_cast<double>(bytes) / 1e6 / seconds; }

// "BENCH name ours=... anchor=... ratio=...". For rates the ratio is
// ours/anchor; for times (lower is better) it is anchor/ours, so a ratio
// above 1 always means we are ahead.
inline void print_rate(const char* name, double ours, double anchor) {
  std::printf("BENCH %s ours=%.2f anchor=%.2f ratio=%.2f\n", name, ours, anchor, ours / anchor);
}
inline void print_time(const char* name, double ours, double anchor) {
  std::printf("BENCH %s ours=%.2f anchor=%.2f ratio=%.2f\n", name, ours, anchor, anchor / ours);
}

}  // namespace bench
