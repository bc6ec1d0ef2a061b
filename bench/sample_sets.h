#pragma once
// The sample sets of the decoding benchmarks: real files of one kind from
// a folder of this machine, in path order, up to a cap so that runs stay
// short on a shared machine.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace bench {

namespace fs = std::filesystem;

inline bool has_extension(const fs::path& p, std::initializer_list<const char*> extensions) {
  const std::string e = p.extension().string();
  for (const char* x : extensions) {
    if (e == x) return true;
  }
  return false;
}

inline bool is_elf(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  char magic[4] = {};
  f.read(magic, 4);
  return f && std::memcmp(magic,
                          "\x7f"
                          "ELF",
                          4) == 0;
}

inline std::vector<uint8_t> read_file(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Regular files (no symbolic links) under root that accept takes, in path
// order.
template <typename Accept>
std::vector<fs::path> sample_paths(const fs::path& root, bool recursive, Accept accept) {
  std::vector<fs::path> paths;
  std::error_code ec;
  auto consider = [&](const fs::directory_entry& entry) {
    if (entry.is_symlink(ec) || !entry.is_regular_file(ec)) return;
    if (accept(entry.path())) paths.push_back(entry.path());
  };
  if (recursive) {
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      consider(*it);
    }
  } else {
    for (const auto& entry : fs::directory_iterator(root, ec)) consider(entry);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Those files concatenated, cut at cap bytes.
template <typename Accept>
std::vector<uint8_t> gather(const fs::path& root, bool recursive, size_t cap, Accept accept) {
  std::vector<uint8_t> data;
  for (const fs::path& p : sample_paths(root, recursive, accept)) {
    if (data.size() >= cap) break;
    const std::vector<uint8_t> bytes = read_file(p);
    data.insert(data.end(), bytes.begin(), bytes.end());
  }
  if (data.size() > cap) data.resize(cap);
  return data;
}

// Those files kept apart and whole: as many as fit together in cap bytes.
template <typename Accept>
std::vector<std::vector<uint8_t>> gather_files(const fs::path& root, bool recursive, size_t cap,
                                               Accept accept) {
  std::vector<std::vector<uint8_t>> files;
  size_t total = 0;
  for (const fs::path& p : sample_paths(root, recursive, accept)) {
    std::vector<uint8_t> bytes = read_file(p);
    if (total + bytes.size() > cap) break;
    total += bytes.size();
    files.push_back(std::move(bytes));
  }
  return files;
}

}  // namespace bench
