// Every fuzz target over the inputs kept for it: its seed corpus
// (fuzz/corpus/<name>/) and the reproducers of faults it once found
// (fuzz/regressions/<name>/), each handed over as the fuzzer hands inputs
// over, in a buffer of exactly its size. A target reports a fault by
// trapping, which ends the program; the line naming each input goes out
// before it runs, so that the last one shows which input it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/fuzz_replay/fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

// The files of fuzz/<kind>/<name>/ in name order; none when it is not there.
std::vector<fs::path> kept_inputs(const char* kind, const char* name) {
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::directory_iterator it(fs::path(JAX_FUZZ_DIR) / kind / name, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_regular_file()) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool read_file(const fs::path& file, std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(file.string().c_str(), "rb");
  if (f == nullptr) return false;
  bytes.clear();
  uint8_t buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
    bytes.insert(bytes.end(), buffer, buffer + n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

class SeedReplay : public testing::TestWithParam<FuzzTarget> {};

TEST_P(SeedReplay, RunsEveryKeptInput) {
  const FuzzTarget& target = GetParam();
  std::vector<fs::path> inputs = kept_inputs("corpus", target.name);
  ASSERT_FALSE(inputs.empty()) << "no seeds in "
                               << (fs::path(JAX_FUZZ_DIR) / "corpus" / target.name).string();
  const std::vector<fs::path> regressions = kept_inputs("regressions", target.name);
  inputs.insert(inputs.end(), regressions.begin(), regressions.end());
  std::vector<uint8_t> bytes;
  for (const fs::path& input : inputs) {
    const std::string shown = input.lexically_relative(JAX_FUZZ_DIR).generic_string();
    ASSERT_TRUE(read_file(input, bytes)) << "cannot read " << shown;
    std::fprintf(stderr, "replaying %s\n", shown.c_str());
    std::fflush(stderr);
    const std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    int result = 0;
    try {
      result = target.run(exact.get(), bytes.size());
    } catch (...) {
      ADD_FAILURE() << shown << ": an exception left the target";
      continue;
    }
    EXPECT_TRUE(result == 0 || result == -1) << shown << " gave " << result;
  }
}

std::string target_name(const testing::TestParamInfo<FuzzTarget>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Fuzz, SeedReplay, testing::ValuesIn(kFuzzTargets, kFuzzTargets + kFuzzTargetCount),
                         target_name);

}  // namespace
