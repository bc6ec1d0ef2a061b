// jaxpack as a whole process: peak memory and time for one very large file
// (made on the fly in a temporary folder: sparse, with a written stretch
// every 64 MiB, so it costs little disk), and installers of the recommended
// setting against makeself --xz on real trees.
//
//   SIZE name input=... output=... seconds=...
//   RSS name peak=... MiB goal<=200 MiB
//   SIZE installer_<tree> ours=<bytes> anchor=<bytes> ratio=ours/anchor
//   BENCH installer_<tree>_install ours=<s> anchor=<s> ratio=anchor/ours
//   BENCH installer_<tree>_pack ours=<s> anchor=<s> ratio=anchor/ours
//   BENCH solid_random_cpu ours=<s> anchor=<s> ratio=anchor/ours
//   SIZE solid_random ours=<bytes> anchor=<bytes> ratio=ours/anchor
//
// The solid_random lines pack 20 MB of random bytes with -m5 -s (ours)
// against -m5 alone (anchor): processor time and archive size, which a
// solid run should keep near those of the file stored on its own.
//
// JAX_BENCH_PACK_GIB sets the large file's size (default 5; 0 leaves the
// large file out), JAX_BENCH_TREES the trees of the installers
// (colon-separated folders; default /usr/share/doc/bash, 2,000 small headers
// of /usr/include and /usr/share/cmake-*).
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
  bool ok = false;
  double seconds = 0;
  double cpu_seconds = 0;  // user and system
  long peak_kib = 0;
};

double seconds_of(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// Runs a shell command in its own process and takes its peak memory.
Outcome run_measured(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  Outcome out;
  if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
    out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    out.peak_kib = usage.ru_maxrss;
  }
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The shell's own children are in RUSAGE_CHILDREN of this process too.
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  if (children.ru_maxrss > out.peak_kib) out.peak_kib = children.ru_maxrss;
  // wait4 counts the shell and what it waited for.
  out.cpu_seconds = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
  return out;
}

uint64_t size_or_zero(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return error ? 0 : size;
}

double mib(uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

bool make_large_file(const fs::path& path, uint64_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::string stretch;
  for (int i = 0; stretch.size() < 256 * 1024; i++)
    stretch += "entry " + std::to_string(i * 2654435761u % 99991u) + ";\n";
  bool ok = true;
  for (uint64_t at = 0; ok && at + stretch.size() < size; at += uint64_t{64} << 20) {
    ok = fseeko(f, static_cast<off_t>(at), SEEK_SET) == 0 &&
         std::fwrite(stretch.data(), 1, stretch.size(), f) == stretch.size();
  }
  ok = ok && fseeko(f, static_cast<off_t>(size - 1), SEEK_SET) == 0 && std::fputc('\n', f) != EOF;
  return std::fclose(f) == 0 && ok;
}

void large_file_memory(const fs::path& work) {
  const char* gib_text = std::getenv("JAX_BENCH_PACK_GIB");
  const uint64_t size = (gib_text ? std::strtoull(gib_text, nullptr, 10) : 5) << 30;
  if (size == 0) return;
  const fs::path input = work / "large.bin";
  if (!make_large_file(input, size)) {
    std::printf("SIZE large: cannot make the input\n");
    return;
  }
  for (const char* level : {"-m0", "-m5"}) {
    const fs::path archive = work / "large.jax";
    const Outcome o = run_measured("'" JAXPACK_PATH "' a " + std::string(level) + " '" + archive.string() +
                                   "' '" + input.string() + "' >/dev/null");
    std::printf("SIZE large%s input=%.1f MiB output=%.1f MiB seconds=%.1f%s\n", level, mib(size),
                mib(size_or_zero(archive)), o.seconds, o.ok ? "" : " FAILED");
    std::printf("RSS large%s peak=%.1f MiB goal<=200 MiB\n", level, o.peak_kib / 1024.0);
    std::fflush(stdout);
    fs::remove(archive);
  }
  fs::remove(input);
}

// -m5 -s on incompressible bytes against -m5: a solid run writes what does
// not shrink as literals, at about the time and size of storing it.
void solid_random(const fs::path& work) {
  const fs::path input = work / "random.bin";
  {
    std::FILE* f = std::fopen(input.c_str(), "wb");
    if (!f) return;
    uint64_t state = 0x9E3779B97F4A7C15u;
    std::vector<uint8_t> block(1 << 20);
    for (int i = 0; i < 20; i++) {
      for (uint8_t& b : block) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        b = static_cast<uint8_t>(state >> 56);
      }
      std::fwrite(block.data(), 1, block.size() - (i == 19 ? 971520 : 0), f);
    }
    std::fclose(f);
  }
  Outcome outcome[2];
  uint64_t size[2] = {};
  const char* switches[2] = {"-m5 -s", "-m5"};
  for (int i = 0; i < 2; i++) {
    const fs::path archive = work / "random.jax";
    outcome[i] = run_measured("'" JAXPACK_PATH "' a " + std::string(switches[i]) + " '" + archive.string() +
                              "' '" + input.string() + "' >/dev/null");
    size[i] = size_or_zero(archive);
    fs::remove(archive);
  }
  if (!outcome[0].ok || !outcome[1].ok) {
    std::printf("BENCH solid_random FAILED\n");
    return;
  }
  std::printf("BENCH solid_random_cpu ours=%.2f anchor=%.2f ratio=%.3f\n", outcome[0].cpu_seconds,
              outcome[1].cpu_seconds, outcome[1].cpu_seconds / outcome[0].cpu_seconds);
  std::printf("SIZE solid_random ours=%llu anchor=%llu ratio=%.5f\n",
              static_cast<unsigned long long>(size[0]), static_cast<unsigned long long>(size[1]),
              static_cast<double>(size[0]) / static_cast<double>(size[1]));
  std::fflush(stdout);
  fs::remove(input);
}

// The regular files of a tree, and their bytes.
void count_tree(const fs::path& tree, uint64_t& files, uint64_t& bytes) {
  files = bytes = 0;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(tree, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_regular_file(error) && !it->is_symlink(error)) {
      files++;
      bytes += size_or_zero(it->path());
    }
  }
}

// One tree to make installers of: a name for the lines, and a shell command
// that fills the folder $JAX_BENCH_DEST names with its files (regular files and
// folders only, so that every tool packs the same bytes).
struct Tree {
  std::string name;
  std::string fill;
};

std::vector<Tree> installer_trees() {
  std::vector<Tree> trees;
  if (const char* given = std::getenv("JAX_BENCH_TREES")) {
    std::string list = given;
    for (size_t at = 0; at <= list.size();) {
      const size_t end = std::min(list.find(':', at), list.size());
      if (end > at) {
        const std::string path = list.substr(at, end - at);
        trees.push_back({fs::path(path).filename().string(), "cp -r '" + path + "'/. \"$JAX_BENCH_DEST\""});
      }
      at = end + 1;
    }
    return trees;
  }
  // A documentation tree, 2,000 small files (headers of at most 16 KiB, in
  // path order, folders kept) and an application tree.
  trees.push_back({"doc_bash", "cp -r /usr/share/doc/bash/. \"$JAX_BENCH_DEST\""});
  trees.push_back({"small_files",
                   "cd /usr/include && find . -type f -size -16k | LC_ALL=C sort | head -2000 | "
                   "xargs -d '\\n' cp --parents -t \"$JAX_BENCH_DEST\""});
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/usr/share", error)) {
    if (entry.path().filename().string().rfind("cmake-", 0) == 0) {
      trees.push_back({"cmake", "cp -r '" + entry.path().string() + "'/. \"$JAX_BENCH_DEST\""});
      break;
    }
  }
  return trees;
}

// The best wall time of a few runs of a command, after a preparing command
// each time (not timed); 0 when a run fails.
double best_run(const std::string& prepare, const std::string& command, int runs) {
  double best = 0;
  for (int i = 0; i < runs; i++) {
    if (!prepare.empty() && std::system(prepare.c_str()) != 0) return 0;
    const Outcome o = run_measured(command);
    if (!o.ok) return 0;
    if (best == 0 || o.seconds < best) best = o.seconds;
  }
  return best;
}

// Installers of jaxpack's recommended setting (-m5 -s) against makeself --xz
// on the same trees: size, packing time and the time to install into an
// empty folder (`setup -s --target` against `--noexec --target`, both
// checking their data), best of a few runs.
void installers_against_makeself(const fs::path& work) {
  if (std::system("command -v makeself >/dev/null 2>&1 && command -v xz >/dev/null 2>&1") != 0) {
    std::printf("BENCH installer SKIPPED (makeself or xz not installed)\n");
    return;
  }
  constexpr int kRuns = 3;
  const std::string w = "'" + work.string() + "'";
  for (const Tree& tree : installer_trees()) {
    const fs::path copy = work / "tree";
    fs::remove_all(copy);
    fs::create_directories(copy);
    setenv("JAX_BENCH_DEST", copy.c_str(), 1);
    if (std::system(("(" + tree.fill + ") >/dev/null 2>&1; find " + w + "/tree -type l -delete").c_str()) !=
        0) {
      continue;
    }
    uint64_t files = 0, bytes = 0;
    count_tree(copy, files, bytes);
    if (files == 0) continue;
    std::printf("TREE installer_%s files=%llu input=%.1f MiB\n", tree.name.c_str(),
                static_cast<unsigned long long>(files), mib(bytes));
    const std::string ours_pack =
        "cd " + w + " && '" JAXPACK_PATH "' a -sfx'" JAXSFX_PATH "' -m5 -s setup tree >/dev/null";
    const std::string anchor_pack =
        "makeself --xz --quiet --nox11 " + w + "/tree " + w + "/setup.run bench ./true >/dev/null 2>&1";
    // Packing takes seconds: one run each.
    const double ours_pack_s = best_run("rm -f " + w + "/setup", ours_pack, 1);
    const double anchor_pack_s = best_run("rm -f " + w + "/setup.run", anchor_pack, 1);
    const uint64_t ours_size = size_or_zero(work / "setup"), anchor_size = size_or_zero(work / "setup.run");
    const std::string clean = "rm -rf " + w + "/out";
    const double ours_install_s =
        best_run(clean, w + "/setup -s --target " + w + "/out >/dev/null 2>&1", kRuns);
    const double anchor_install_s =
        best_run(clean, w + "/setup.run --quiet --noexec --target " + w + "/out >/dev/null 2>&1", kRuns);
    const std::string prefix = "installer_" + tree.name;
    std::printf("SIZE %s ours=%llu anchor=%llu ratio=%.3f\n", prefix.c_str(),
                static_cast<unsigned long long>(ours_size), static_cast<unsigned long long>(anchor_size),
                anchor_size ? static_cast<double>(ours_size) / static_cast<double>(anchor_size) : 0.0);
    const auto time_line = [&](const char* what, double ours, double anchor) {
      if (ours == 0 || anchor == 0) {
        std::printf("BENCH %s_%s FAILED\n", prefix.c_str(), what);
      } else {
        bench::print_time((prefix + "_" + what).c_str(), ours, anchor);
      }
    };
    time_line("install", ours_install_s, anchor_install_s);
    time_line("pack", ours_pack_s, anchor_pack_s);
    std::fflush(stdout);
    std::system((clean + " " + w + "/tree " + w + "/setup " + w + "/setup.run").c_str());
  }
}

}  // namespace

int main() {
  const char* tmp = std::getenv("TMPDIR");
  const fs::path work = fs::path(tmp ? tmp : "/tmp") / ("jaxpack-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  large_file_memory(work);
  solid_random(work);
  installers_against_makeself(work);
  fs::remove_all(work);
  return 0;
}
