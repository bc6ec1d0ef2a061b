#pragma once
// Runs tests/crypt/hashlib_reference.py over a list of request lines and
// returns its output lines (empty when python3 is missing or fails).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// The folder of this file, from the build: __FILE__ can be a path relative
// to wherever the compiler ran (a compiler cache rewrites it so).
inline std::string crypt_test_dir() { return JAX_CRYPT_TEST_DIR; }

inline std::string scratch_path(const std::string& name) {
  const char* dir = std::getenv("JAX_TEST_TMP");
  std::string base = dir && *dir ? dir : "/tmp";
  std::system(("mkdir -p '" + base + "'").c_str());
  return base + "/" + name;
}

inline std::vector<std::string> run_hashlib_reference(const std::string& mode,
                                                      const std::vector<std::string>& requests) {
  const std::string in = scratch_path("hashlib_" + mode + "_in.txt");
  {
    std::ofstream f(in);
    for (const std::string& r : requests) f << r << "\n";
  }
  const std::string command =
      "python3 '" + crypt_test_dir() + "/hashlib_reference.py' " + mode + " < '" + in + "'";
  std::vector<std::string> lines;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return lines;
  char buffer[512];
  while (std::fgets(buffer, sizeof(buffer), p)) {
    std::string line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    lines.push_back(line);
  }
  if (pclose(p) != 0) lines.clear();
  return lines;
}
