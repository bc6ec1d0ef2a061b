#include "tests/support/temp_folder.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  fs::path root;
  if (const char* env = std::getenv("JAX_TEST_TMP"); env && *env)
    root = env;
  else
    root = fs::temp_directory_path();
  fs::create_directories(root);
  // Tests run in parallel processes; time, a random draw and a counter keep
  // their folders apart.
  static std::atomic<unsigned> counter{0};
  std::random_device random;
  for (;;) {
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    fs::path candidate = root / ("jax-" + std::to_string(stamp % 1000000007) + "-" +
                                 std::to_string(random() % 100000) + "-" + std::to_string(counter++));
    if (fs::create_directory(candidate)) {
      path_ = candidate.string();
      return;
    }
  }
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Tests may leave read-only files behind; make them writable so that the
  // removal succeeds on Windows too.
  for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored))
    fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::string TempFolder::contents(const std::string& name) const {
  std::ifstream in(fs::path(path_) / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
