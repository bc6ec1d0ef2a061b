// PPM through the real programs: jaxpack -mc and -m5 build installers around
// the Linux module, which unpacks them; jaxpack t checks them as well.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/jaxpack/cli_harness.h"
#include "tests/support/sanitized_build.h"

namespace {
using jaxpack_test::JaxpackRun;
namespace fs = std::filesystem;

// Lines of C-like text. For example, i = 2 and seed = 7 gives value_14, compute(2, and the string
// "ccc" (1 + 2 % 7 letters of 'a' + 2).
std::string text_file(int lines, int seed) {
  std::string text;
  for (int i = 0; i < lines; i++) {
    text += "static int value_" + std::to_string((i * seed) % 977) + " = compute(" + std::to_string(i % 13) +
            ", \"" + std::string(1 + i % 7, static_cast<char>('a' + i % 26)) + "\");\n";
  }
  return text;
}

// Linear congruential bytes, each the top 8 bits of the 32-bit state after its update. The same
// seed gives the same bytes, and the seed itself is never emitted.
std::string noise(size_t size, uint32_t seed) {
  std::string out;
  for (uint32_t x = seed; out.size() < size;) out += static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  return out;
}

class PpmInstaller : public JaxpackRun {
 protected:
  void SetUp() override {
    JaxpackRun::SetUp();
    // Text, a mix of text with noise between, long runs of byte 2 and of zeros around noise, a
    // two-byte file and an empty one.
    files_ = {
        {"app/a.txt", text_file(static_cast<int>(sized(30000, 3000)), 7)},
        {"app/b.txt", text_file(static_cast<int>(sized(5000, 1000)), 11)},
        {"app/mixed.bin", text_file(static_cast<int>(sized(20000, 2000)), 3) +
                              noise(sized(300000, 60000), 5) +
                              text_file(static_cast<int>(sized(20000, 2000)), 5)},
        {"app/escapes.bin", std::string(5000, '\x02') + noise(3000, 9) + std::string(300, '\0')},
        {"app/tiny.txt", "hi"},
        {"app/empty", ""},
    };
    for (const auto& [name, content] : files_) write(name, content);
  }

  // Paths relative to dir_ with their contents, written in SetUp and compared after each install.
  std::vector<std::pair<std::string, std::string>> files_;
};

TEST_F(PpmInstaller, ModuleUnpacksWhatPpmPacked) {
  // The module searches the first 512 KiB of its file for the archive; a
  // sanitizer build of it is larger, so there only jaxpack t unpacks.
  const bool installs = fs::file_size(JAXSFX_PATH) <= 512 * 1024 - 64;
  for (const char* switches : {"-mc", "-mc -s", "-m5 -s", "-m5", "-mc16:8 -s", "-mc3:1 -s -pgood"}) {
    SCOPED_TRACE(switches);
    ASSERT_EQ(run(std::string("a ") + switches + (installs ? " -sfx'" JAXSFX_PATH "'" : "") + " setup app"),
              0)
        << output_;
    // t gets -pgood only when the switches contain -p.
    ASSERT_EQ(run(std::string("t ") +
                  (std::string(switches).find("-p") != std::string::npos ? "-pgood " : "") + "setup"),
              0)
        << output_;
    EXPECT_TRUE(printed("All OK")) << output_;
    if (!installs) continue;
    const std::string env = "JAXSFX_PASSWORD=good ";
    // Removing out/app first keeps files left by the previous switch set from passing the
    // comparison.
    const std::string command = "cd '" + dir_.string() + "' && mkdir -p out && cd out && rm -rf app && " +
                                env + "../setup -s >../stdout 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (const auto& [name, content] : files_) {
      const std::vector<uint8_t> got = read(fs::path("out") / name);
      EXPECT_TRUE(std::string(got.begin(), got.end()) == content) << name;
    }
  }
}

// PPM pays on text: -mc beats -m5 without PPM.
TEST_F(PpmInstaller, PpmPacksTextSmallerThanLz) {
  ASSERT_EQ(run("a -m5 -mc- -s lz.jax app/a.txt app/b.txt"), 0) << output_;
  ASSERT_EQ(run("a -mc -s ppm.jax app/a.txt app/b.txt"), 0) << output_;
  // The PPM archive must be under 95% of the LZ one; for example, with lz.jax at 100000 bytes,
  // ppm.jax must be below 95000.
  EXPECT_LT(fs::file_size(dir_ / "ppm.jax") * 100, fs::file_size(dir_ / "lz.jax") * 95);
}

TEST_F(PpmInstaller, BadPpmSwitches) {
  // Each of these must exit 2 and leave no out.jax.
  for (const char* bad :
       {"-mc1", "-mc17", "-mc65", "-mc20", "-mc:0", "-mc:257", "-mcx", "-mc6:", "-mc6:8x"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(run(std::string("a ") + bad + " out.jax app"), 2) << output_;
    EXPECT_FALSE(fs::exists(dir_ / "out.jax"));
  }
}

}  // namespace
