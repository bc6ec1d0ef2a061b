// What jaxpack takes as input: only its own modules go in front of an
// installer (recognised by their marker), and "." and "./x" name what tar
// takes them for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/jaxpack/cli_harness.h"
#include "tests/support/module_stand_in.h"

namespace {
using jaxpack_test::JaxpackRun;
namespace fs = jaxpack_test::fs;

class InputChecks : public JaxpackRun {
 protected:
  void SetUp() override {
    JaxpackRun::SetUp();
    write("app/readme.txt", "read me\n");
    write("app/sub/deep.txt", "deep\n");
  }

  // The names l lists, in order.
  std::vector<std::string> listed_names() {
    EXPECT_EQ(run("l listed.jax"), 0) << output_;
    std::vector<std::string> names;
    size_t at = output_.find("\nMode ");
    for (at = output_.find('\n', at + 1); at != std::string::npos; at = output_.find('\n', at + 1)) {
      const size_t end = output_.find('\n', at + 1);
      const std::string line = output_.substr(at + 1, end == std::string::npos ? end : end - at - 1);
      if (line.empty() || line[0] == ' ') break;
      names.push_back(line.substr(line.rfind(' ') + 1));
    }
    return names;
  }
};

// Any file that lacks the marker is refused as a module, with a message that
// says so, and no installer is written.
TEST_F(InputChecks, OnlyModulesGoInFrontOfAnInstaller) {
  ASSERT_EQ(run("a out.jax app"), 0) << output_;
  write("plain.bin", std::string(4000, 'M'));
  const std::string program = fs::read_symlink("/proc/self/exe").string();  // this test program
  const struct {
    std::string command;
    const char* output;
  } cases[] = {
      {"a -sfx/bin/true setup app", "setup"},
      {"a -sfxplain.bin setup.exe app", "setup.exe"},
      {"a -sfx'" JAXPACK_PATH "' setup app", "setup"},
      {"sfx -m /bin/true out.jax setup", "setup"},
      {"sfx -m '" JAXPACK_PATH "' out.jax setup", "setup"},
      {"a -v2k -sfx/bin/true setup app", "setup.part1.sfx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(run(c.command), 1) << output_;
    EXPECT_TRUE(
        printed("the module is not an installer module: it lacks the marker that jaxsfx and jaxsfx.exe "
                "carry"))
        << output_;
    EXPECT_FALSE(fs::exists(dir_ / c.output));
  }
  // The modules built here carry it.
  EXPECT_EQ(run("a -sfx'" JAXSFX_PATH "' setup app"), 0) << output_;
  EXPECT_EQ(run("sfx -m '" JAXSFX_PATH "' out.jax setup2"), 0) << output_;
  write("stand-in.bin", jax_test::module_stand_in(4000, 'M'));
  EXPECT_EQ(run("a -sfxstand-in.bin setup.exe app"), 0) << output_;
}

// "." stores what the current folder holds, "./x" and "dir/." as tar does:
// each name without the "./".
TEST_F(InputChecks, DotAndDotSlashInputsWorkAsTarsDo) {
  write("other/x.txt", "x\n");
  const struct {
    const char* folder;  // where jaxpack runs
    const char* inputs;
    std::vector<std::string> names;
  } cases[] = {
      {"app", ".", {"readme.txt", "sub", "sub/deep.txt"}},
      {"app", "./", {"readme.txt", "sub", "sub/deep.txt"}},
      {"app", "./readme.txt ./sub", {"readme.txt", "sub", "sub/deep.txt"}},
      {".", "app/.", {"readme.txt", "sub", "sub/deep.txt"}},
      {"app/sub", ".. ../../other/x.txt", {"readme.txt", "sub", "sub/deep.txt", "x.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inputs);
    fs::remove(dir_ / "listed.jax");
    fs::remove(dir_ / "app/listed.jax");
    const std::string archive = (dir_ / "listed.jax").string();
    ASSERT_EQ(run_program("/bin/sh", "-c 'cd " + std::string(c.folder) + " && \"" JAXPACK_PATH "\" a " +
                                         archive + " " + c.inputs + "'"),
              0)
        << output_;
    EXPECT_EQ(listed_names(), c.names) << output_;
  }
  // The archive being written inside "." is left out of itself.
  ASSERT_EQ(run_program("/bin/sh", "-c 'cd app && \"" JAXPACK_PATH "\" a in.jax . && \"" JAXPACK_PATH
                                   "\" x in.jax ../out'"),
            0)
      << output_;
  EXPECT_TRUE(fs::exists(dir_ / "out/sub/deep.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "out/in.jax"));
  EXPECT_EQ(run("a file.jax app/readme.txt/."), 1) << output_;
}

}  // namespace
