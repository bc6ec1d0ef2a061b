// The Linux module's options: how they are taken out of the command tail,
// and what each does to a real installer run without a terminal.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "shell/module_options.h"
#include "tests/shell/installer_run_folder.h"

namespace {
namespace fs = std::filesystem;

TEST(ModuleOptions, TakenOutOfTheTailBeforeTheSeparator) {
  struct Case {
    const char* tail;
    bool known;
    const char* rest;  // the tail left for the setup program
    bool list, check, accept, no_exec;
    const char* target;
    bool help = false;
  };
  const Case cases[] = {
      {"", true, "", false, false, false, false, ""},
      {"/s -x \"a b\"", true, "/s -x \"a b\"", false, false, false, false, ""},
      {"--list", true, "", true, false, false, false, ""},
      {"-s --check x", true, "-s x", false, true, false, false, ""},
      {"--accept --noexec", true, "", false, false, true, true, ""},
      {"--target \"my dir\" /q", true, "/q", false, false, false, false, "my dir"},
      {"--target", false, "", false, false, false, false, ""},
      {"--bogus", false, "", false, false, false, false, ""},
      {"--accept -- --bogus  \"x y\"", true, "--bogus  \"x y\"", false, false, true, false, ""},
      {"-- --list", true, "--list", false, false, false, false, ""},
      {"-h", true, "", false, false, false, false, "", true},
      {"/s -? x", true, "/s x", false, false, false, false, "", true},
      {"--help", true, "", false, false, false, false, "", true},
      {"-- -h", true, "-h", false, false, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    // The tail is copied into a writable 1024-byte buffer because take_module_options rewrites it
    // in place and is given that size; every case string fits in it.
    char tail[1024];
    std::strcpy(tail, c.tail);
    ModuleOptions options;
    // A false return, for a missing target value or an unknown long option, ends the case there,
    // so the tail and fields are checked only for accepted tails. For example, "-s --check x"
    // leaves "-s x" with check set, and "-- --list" leaves "--list" with list still false.
    ASSERT_EQ(take_module_options(tail, sizeof(tail), &options), c.known);
    if (!c.known) continue;
    EXPECT_STREQ(tail, c.rest);
    EXPECT_EQ(options.list, c.list);
    EXPECT_EQ(options.check, c.check);
    EXPECT_EQ(options.accept, c.accept);
    EXPECT_EQ(options.no_exec, c.no_exec);
    EXPECT_STREQ(options.target, c.target);
    // has_target is expected exactly when the expected target is non-empty, so "--target \"my
    // dir\" /q" must set both target and has_target, and leave only "/q".
    EXPECT_EQ(options.has_target, c.target[0] != 0);
    EXPECT_EQ(options.help, c.help);
  }
}

// The whole file is read as bytes. A file that is missing gives an empty string, because the
// stream fails at once.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ModuleOptionRuns : public testing::Test {
 protected:
  void SetUp() override {
    // Each test starts from the same installer. Its archive holds a.txt ("alpha") and setup.sh,
    // and its comment gives a title, a license and setup.sh as the setup program.
    dir_ = fresh_run_folder("options");
    fs::create_directories(dir_ / "src");
    std::ofstream(dir_ / "src" / "a.txt") << "alpha";
    std::ofstream(dir_ / "src" / "setup.sh") << "#!/bin/sh\necho ran > ran.txt\n";
    std::ofstream(dir_ / "comment.txt") << "Title=Demo App\nLicense\n{\nTerms\n}\nSetup=setup.sh\n";
    pack();
  }
  void pack() {
    // The archive is stored without packing (-m0), with comment.txt as its comment. The installer
    // is the module's bytes followed by the archive. Tests that change src call this again to
    // rebuild setup.
    const std::string command = "cd '" + (dir_ / "src").string() +
                                "' && " JAXPACK_PATH
                                " a -m0 -z../comment.txt ../archive.jax a.txt setup.sh >/dev/null 2>&1"
                                " && cat " JAXSFX_PATH " ../archive.jax > ../setup && chmod +x ../setup";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Runs the installer in a fresh out folder, no terminal around it.
  int run(const std::string& arguments) {
    fs::remove_all(dir_ / "out");
    fs::create_directories(dir_ / "out");
    // Standard input comes from /dev/null, so nothing can answer a prompt and a license stays
    // unaccepted unless --accept or -s is given. The output files sit beside out, so they never
    // count as installed files.
    const std::string command = "cd '" + (dir_ / "out").string() + "' && ../setup " + arguments +
                                " </dev/null >../stdout 2>../stderr";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // is_empty needs out to exist; run always recreates it before the installer starts.
  bool output_empty() const { return fs::is_empty(dir_ / "out"); }

  fs::path dir_;
};

// What each option shows and writes.
TEST_F(ModuleOptionRuns, EachOption) {
  struct Case {
    const char* arguments;
    int exit_code;
    const char* shown;      // in standard output
    const char* error;      // in standard error
    const char* installed;  // a file the run left, "" for none at all
  };
  // "--target x/s" exits 255 because x/s is taken as the target folder, not the silent switch, so
  // the license is still unaccepted. "--target x -s" and "--target x -- /s" both skip the license.
  const Case cases[] = {
      {"--help", 0, "--target DIR", "", ""},
      {"--help", 0, "no startup entry", "", ""},
      {"-h", 0, "--target DIR", "", ""},
      {"'-?'", 0, "--target DIR", "", ""},
      {"--help", 0, "5 write error, 6 the installer cannot be opened, 8 not enough", "", ""},
      {"--list", 0, "a.txt", "", ""},
      {"--check", 0, "Checked 2 files (34 bytes): OK\n", "", ""},
      {"--info", 0, "Title: Demo App", "", ""},
      {"--bogus", 2, "", "Usage:", ""},
      {"--target", 2, "", "Usage:", ""},
      {"--accept --target \"new dir/sub\"", 0, "", "", "new dir/sub/a.txt"},
      {"--accept -- --bogus", 0, "", "", "a.txt"},
      {"--target x/s", 255, "", "--accept accepts it", ""},  // a target, not the silent switch
      {"--target x/s", 255, "", "Installation cancelled: the license was not accepted\n", ""},
      {"--target x -s", 0, "", "", "x/a.txt"},  // -s skips the license
      {"--target x -- /s", 0, "", "", "x/a.txt"},
      {"", 255, "", "--accept accepts it", ""},  // nobody accepts the license
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(run(c.arguments), c.exit_code) << read_file(dir_ / "stderr");
    // find("") returns 0, so an empty shown or error string accepts any output.
    EXPECT_NE(read_file(dir_ / "stdout").find(c.shown), std::string::npos) << read_file(dir_ / "stdout");
    EXPECT_NE(read_file(dir_ / "stderr").find(c.error), std::string::npos) << read_file(dir_ / "stderr");
    // An empty installed name means out must hold nothing at all, not even a folder.
    if (c.installed[0] == 0) {
      EXPECT_TRUE(output_empty());
    } else {
      EXPECT_EQ(read_file(dir_ / "out" / c.installed), "alpha");
    }
  }
  // The run without a terminal ends as the terminal's does.
  run("--accept --target y");
  EXPECT_NE(read_file(dir_ / "stdout")
                .find("Extracting a.txt\nExtracting setup.sh\nInstalled 2 files into " +
                      (dir_ / "out" / "y").string() + "\n"),
            std::string::npos)
      << read_file(dir_ / "stdout");
  run("--info");
  EXPECT_NE(read_file(dir_ / "stdout").find("Files: 2\n"), std::string::npos) << read_file(dir_ / "stdout");
  EXPECT_NE(read_file(dir_ / "stdout").find("Encrypted: no\n"), std::string::npos);
}

// --noexec extracts everything but starts no setup program.
TEST_F(ModuleOptionRuns, NoexecStartsNoSetupProgram) {
  ASSERT_EQ(run("--accept --noexec"), 0);
  EXPECT_TRUE(fs::exists(dir_ / "out" / "setup.sh"));
  // The first run leaves no ran.txt, so the second run's ran.txt can only come from setup.sh
  // started by the installer.
  EXPECT_FALSE(fs::exists(dir_ / "out" / "ran.txt"));
  ASSERT_EQ(run("--accept"), 0);
  EXPECT_TRUE(fs::exists(dir_ / "out" / "ran.txt"));
}

// The setup program is waited for: its output comes before the closing
// line, and a failing exit code is told and makes the run's exit code 1.
TEST_F(ModuleOptionRuns, SetupProgramIsWaitedForAndItsFailureTold) {
  struct Case {
    const char* ending;  // of setup.sh
    int exit_code;
    const char* error;
  };
  const Case cases[] = {
      {"exit 0", 0, ""},
      {"exit 3", 1, "The setup program setup.sh ended with exit code 3\n"},
      {"kill -9 $$", 1, "The setup program setup.sh ended with exit code 137\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ending);
    // The sleep makes the check meaningful: "setup says hello" must still come before the
    // "Installed" line, which holds only if the installer waits for the script. The word after
    // "--" reaches the script as $1.
    std::ofstream(dir_ / "src" / "setup.sh") << "#!/bin/sh\nsleep 0.3\necho setup says $1\n"
                                             << c.ending << "\n";
    pack();
    EXPECT_EQ(run("--accept -- hello"), c.exit_code) << read_file(dir_ / "stderr");
    EXPECT_NE(read_file(dir_ / "stdout").find("setup says hello\nInstalled 2 files into "), std::string::npos)
        << read_file(dir_ / "stdout");
    // Standard error is compared whole, so a successful setup program must leave it empty.
    EXPECT_EQ(read_file(dir_ / "stderr"), c.error);
  }
}

// --check reads a damaged installer as an installation would, with the
// same exit code, and writes nothing.
TEST_F(ModuleOptionRuns, CheckFindsADamagedFileWithTheInstallationsExitCode) {
  std::string installer = read_file(dir_ / "setup");
  // With -m0 the data is stored as it is, and rfind takes the last "alpha", which sits in the
  // archive after the module. Changing one byte to 'A' breaks that file's CRC.
  const size_t at = installer.rfind("alpha");
  ASSERT_NE(at, std::string::npos);
  installer[at] = 'A';
  std::ofstream(dir_ / "setup", std::ios::binary) << installer;
  const int checked = run("--check");
  EXPECT_EQ(checked, 3) << read_file(dir_ / "stderr");
  const std::string errors = read_file(dir_ / "stderr");
  EXPECT_NE(errors.find("CRC failed in a.txt"), std::string::npos) << errors;
  EXPECT_TRUE(output_empty());
  // The installation of the same damaged installer must end with the code --check gave, here 3.
  EXPECT_EQ(run("--accept"), checked);
}

}  // namespace
