// Whole-process extraction of a large stored archive: the Linux module
// installing its appended archive against tar extracting the same files.
// Both run as child processes into an empty folder; the cost counted is the
// children's CPU time (user + system), best of 3, so that the shared
// machine's other load does not decide the result.
//
// JAX_BENCH_EXTRACT_MB sets the total size (default 1024 MiB).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"

namespace {
namespace fs = std::filesystem;
using bench::children_cpu_seconds;
using bench::quote;
using bench::run;

// Best of three runs of command in a fresh, empty out folder.
double best_run(const fs::path& out, const std::string& command, bool* failed) {
  double best = 1e30;
  for (int i = 0; i < 3; i++) {
    fs::remove_all(out);
    fs::create_directories(out);
    const double start = children_cpu_seconds();
    if (run("cd " + quote(out) + " && " + command) != 0) *failed = true;
    const double took = children_cpu_seconds() - start;
    if (took < best) best = took;
  }
  return best;
}
}  // namespace

int main() {
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  const fs::path build = exe.parent_path().parent_path();
  const fs::path jaxsfx = build / "shell" / "jaxsfx";
  const fs::path jaxpack = build / "tools" / "jaxpack" / "jaxpack";
  if (!fs::exists(jaxsfx) || !fs::exists(jaxpack)) {
    std::fprintf(stderr, "extract_stored: build jaxsfx and jaxpack first\n");
    return 1;
  }
  size_t total_mb = 1024;
  if (const char* env = std::getenv("JAX_BENCH_EXTRACT_MB")) total_mb = std::strtoul(env, nullptr, 10);
  const size_t file_count = 16;
  const size_t file_size = total_mb * 1024 * 1024 / file_count;

  const fs::path work = build / "bench" / "extract_stored_work";
  fs::remove_all(work);
  fs::create_directories(work / "src" / "payload");
  for (size_t f = 0; f < file_count; f++) {
    const std::vector<uint8_t> block =
        bench::pseudo_random_bytes(1 << 20, 0x9E3779B9u + static_cast<uint32_t>(f));
    const fs::path name = work / "src" / "payload" / ("file" + std::to_string(f) + ".bin");
    FILE* out = std::fopen(name.c_str(), "wb");
    for (size_t done = 0; done < file_size; done += block.size()) {
      const size_t n = file_size - done < block.size() ? file_size - done : block.size();
      std::fwrite(block.data(), 1, n, out);
    }
    std::fclose(out);
  }
  bool failed = false;
  if (run("cd " + quote(work / "src") + " && " + quote(jaxpack) +
          " a ../archive.jax payload >/dev/null && cat " + quote(jaxsfx) +
          " ../archive.jax > ../setup && chmod +x ../setup && tar -cf ../payload.tar payload") != 0) {
    std::fprintf(stderr, "extract_stored: could not build the inputs\n");
    fs::remove_all(work);
    return 1;
  }
  fs::remove(work / "archive.jax");

  const size_t bytes = file_size * file_count;
  const double ours = best_run(work / "out", quote(work / "setup") + " -s", &failed);
  const double anchor = best_run(work / "out", "tar -xf " + quote(work / "payload.tar"), &failed);
  // The module's result must be the same tree, byte for byte.
  if (run("diff -r " + quote(work / "src" / "payload") + " " + quote(work / "out" / "payload") +
          " >/dev/null") != 0 ||
      run("cd " + quote(work / "out") + " && rm -rf payload && " + quote(work / "setup") + " -s && diff -r " +
          quote(work / "src" / "payload") + " payload >/dev/null") != 0)
    failed = true;
  fs::remove_all(work);
  if (failed) {
    std::fprintf(stderr, "extract_stored: an extraction failed\n");
    return 1;
  }
  std::printf("extract_stored: %zu MiB in %zu files\n", bytes >> 20, file_count);
  bench::print_rate("extract_stored", bench::mb_per_s(bytes, ours), bench::mb_per_s(bytes, anchor));
  return 0;
}
