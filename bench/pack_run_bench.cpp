// jaxpack as a whole process: peak memory and time for one very large file
// (made on the fly in a temporary folder: sparse, with a written stretch
// every 64 MiB, so it costs little disk), and installer size and time
// against makeself (--gzip and --xz, when it is installed) on real trees.
//
//   SIZE name input=... output=... seconds=...
//   RSS name peak=... MiB goal<=200 MiB
//   COMPARE tree=... files=... input=... <tool> size=... seconds=... ...
//
// JAX_BENCH_PACK_GIB sets the large file's size (default 5), JAX_BENCH_TREES
// the trees to compare (colon-separated; default /usr/share/cmake-* and a
// part of /usr/share/doc).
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

namespace fs = std::filesystem;

namespace {

struct Outcome {
  bool ok = false;
  double seconds = 0;
  long peak_kib = 0;
};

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

void compare_with_makeself(const fs::path& work) {
  std::vector<std::string> trees;
  if (const char* given = std::getenv("JAX_BENCH_TREES")) {
    std::string list = given;
    for (size_t at = 0; at <= list.size();) {
      const size_t end = std::min(list.find(':', at), list.size());
      if (end > at) trees.push_back(list.substr(at, end - at));
      at = end + 1;
    }
  } else {
    for (const auto& entry : fs::directory_iterator("/usr/share")) {
      if (entry.path().filename().string().rfind("cmake-", 0) == 0) trees.push_back(entry.path().string());
    }
    trees.push_back("/usr/share/doc");
  }
  const bool makeself = std::system("command -v makeself >/dev/null 2>&1") == 0;
  for (const std::string& tree : trees) {
    // A copy without links, so that every tool packs the same files.
    const fs::path copy = work / "tree";
    fs::remove_all(copy);
    const std::string pattern = tree == "/usr/share/doc" ? "/usr/share/doc/[a-f]*" : "'" + tree + "'/*";
    if (std::system(("mkdir -p '" + copy.string() + "' && cp -r " + pattern + " '" + copy.string() +
                     "' 2>/dev/null; find '" + copy.string() + "' -type l -delete")
                        .c_str()) != 0) {
      continue;
    }
    uint64_t files = 0, bytes = 0;
    count_tree(copy, files, bytes);
    if (files == 0) continue;
    std::printf("COMPARE tree=%s%s files=%llu input=%.1f MiB", tree.c_str(),
                tree == "/usr/share/doc" ? "/[a-f]*" : "", static_cast<unsigned long long>(files),
                mib(bytes));
    struct Tool {
      const char* name;
      std::string command;
      fs::path output;
    };
    std::vector<Tool> tools = {
        {"jaxpack",
         "cd '" + work.string() + "' && '" JAXPACK_PATH "' a -sfx'" JAXSFX_PATH "' setup tree >/dev/null",
         work / "setup"},
    };
    if (makeself) {
      for (const char* kind : {"gzip", "xz"}) {
        tools.push_back({kind == std::string("gzip") ? "makeself-gzip" : "makeself-xz",
                         "makeself --" + std::string(kind) + " --quiet --nox11 '" + copy.string() + "' '" +
                             (work / "setup.run").string() + "' bench ./true >/dev/null 2>&1",
                         work / "setup.run"});
      }
    }
    for (const Tool& t : tools) {
      fs::remove(t.output);
      const Outcome o = run_measured(t.command);
      std::printf(" %s size=%.2f MiB seconds=%.1f%s", t.name, mib(size_or_zero(t.output)), o.seconds,
                  o.ok ? "" : " FAILED");
      fs::remove(t.output);
    }
    std::printf("\n");
    std::fflush(stdout);
    fs::remove_all(copy);
  }
}

}  // namespace

int main() {
  const char* tmp = std::getenv("TMPDIR");
  const fs::path work = fs::path(tmp ? tmp : "/tmp") / ("jaxpack-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  large_file_memory(work);
  compare_with_makeself(work);
  fs::remove_all(work);
  return 0;
}
