// Installers whose scripts run programs, use a temporary folder and delete
// files, built with jaxpack around the Linux module and run for real.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/shell/action_fixtures.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class ScriptActions : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"src", "out", "temp", "outside"}) fs::create_directory(root_ / folder);
    // The programs record what they see into result.txt beside the folders.
    write_text_file(root_ / "src" / "setup.sh",
                    "#!/bin/sh\nprintf '%s|' \"$0\" \"$@\" \"$sfxname\" \"$(pwd)\" >> \"$RESULT\"\n"
                    "[ -e a.old ] && printf 'a.old there|' >> \"$RESULT\"\necho >> \"$RESULT\"\n");
    write_text_file(root_ / "src" / "app.txt", "app");
  }

  // Packs src with the script into an installer and runs it in run_in_, by
  // default silently, without a terminal; the exit code. Its standard
  // output lands in stdout.txt beside the folders.
  int run(const std::string& script, const std::string& environment = "",
          const std::string& arguments = "-s") {
    write_text_file(root_ / "comment.txt", script);
    const std::string installer = (root_ / "setup").string();
    const std::string pack = "cd '" + (root_ / "src").string() +
                             "' && " JAXPACK_PATH " a -sfx" JAXSFX_PATH " -z../comment.txt '" + installer +
                             "' setup.sh app.txt >/dev/null 2>&1";
    if (std::system(pack.c_str()) != 0) return -1;
    const std::string command = "cd '" + run_in_.string() + "' && " + environment + " TMPDIR='" +
                                (root_ / "temp").string() + "' RESULT='" + (root_ / "result.txt").string() +
                                "' '" + installer + "' " + arguments + " </dev/null >'" +
                                (root_ / "stdout.txt").string() + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    fs::remove(installer);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  TempFolder folder_;
  fs::path root_ = folder_.path();
  fs::path run_in_ = root_ / "out";  // the folder the installer starts in
};

// The setup program runs in the temporary folder with its parameters, the
// installer's own switches and its name, and the folder goes afterwards.
TEST_F(ScriptActions, SetupRunsInTheTemporaryFolderThatGoesAfterwards) {
  ASSERT_EQ(run("TempMode\nSetup=setup.sh two \"3 4\"\n"), 0);
  const std::string temp = (root_ / "temp" / "JaxSFX0").string();
  EXPECT_EQ(read_text_file(root_ / "result.txt"),
            temp + "/setup.sh|two|3 4|-s|" + (root_ / "setup").string() + "|" + temp + "|\n");
  EXPECT_TRUE(fs::is_empty(root_ / "temp"));
  EXPECT_TRUE(fs::is_empty(root_ / "out"));
}

// What follows "--" goes to the setup program argument by argument: double
// quotes and backslashes inside an argument reach it unchanged.
TEST_F(ScriptActions, SetupGetsTheTailArgumentsAsGiven) {
  ASSERT_EQ(run("Setup=setup.sh\n", "", "-s -- 'a\"b' 'say \"hi there\"' 'C:\\new folder\\' 'x\\\"y'"), 0);
  // The installer does not wait for the program.
  for (int i = 0; i < 250 && read_text_file(root_ / "result.txt").find('\n') == std::string::npos; i++)
    usleep(20000);
  const std::string out = (root_ / "out").string();
  EXPECT_EQ(read_text_file(root_ / "result.txt"),
            out + "/setup.sh|-s|a\"b|say \"hi there\"|C:\\new folder\\|x\\\"y|" + (root_ / "setup").string() +
                "|" + out + "|\n");
}

// A temporary installation that ends before it begins (its license
// declined: nobody can accept it without a terminal) leaves the folder the
// user stands in, whatever its name, and its own folder goes.
TEST_F(ScriptActions, ADeclinedTemporaryInstallationLeavesTheUsersFolder) {
  run_in_ = root_ / "temp" / "JaxSFX_mywork";
  fs::create_directories(run_in_ / "sub");
  write_text_file(run_in_ / "sub" / "work.txt", "mine");
  ASSERT_EQ(run("License\n{\nTerms\n}\nTempMode\nSetup=setup.sh\n", "", ""), 255);
  EXPECT_EQ(read_text_file(run_in_ / "sub" / "work.txt"), "mine");
  EXPECT_FALSE(fs::exists(root_ / "result.txt"));
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "temp"), fs::directory_iterator()), 1);
}

// The pre-setup program (already in the destination) runs before Delete,
// and Delete removes what matches in the destination, never through a link
// or outside it.
TEST_F(ScriptActions, PresetupThenDeleteBeforeTheExtraction) {
  write_text_file(root_ / "out" / "a.old", "old");
  write_text_file(root_ / "out" / "keep.txt", "keep");
  write_text_file(root_ / "outside" / "x.old", "outside");
  fs::create_directory_symlink(root_ / "outside", root_ / "out" / "link");
  fs::copy_file(root_ / "src" / "setup.sh", root_ / "out" / "pre.sh");
  ASSERT_EQ(run("Presetup=pre.sh one\nDelete=*.old\nDelete=link/*.old\nDelete=../outside/*.old\n"), 0);
  const std::string out = (root_ / "out").string();
  EXPECT_EQ(read_text_file(root_ / "result.txt"),
            out + "/pre.sh|one|-s|" + (root_ / "setup").string() + "|" + out + "|a.old there|\n");
  EXPECT_FALSE(fs::exists(root_ / "out" / "a.old"));
  EXPECT_EQ(read_text_file(root_ / "out" / "keep.txt"), "keep");
  EXPECT_EQ(read_text_file(root_ / "out" / "app.txt"), "app");
  EXPECT_EQ(read_text_file(root_ / "outside" / "x.old"), "outside");
}

}  // namespace

// Path under the programs folder, a shortcut in the menu's programs folder
// pointing to the installed file, and the chosen folder remembered.
TEST_F(ScriptActions, PathShortcutAndSavedPath) {
  const std::string environment = "JAXSFX_PROGRAM_FILES='" + (root_ / "programs").string() +
                                  "' XDG_DATA_HOME='" + (root_ / "data").string() + "' XDG_CONFIG_HOME='" +
                                  (root_ / "config").string() + "'";
  ASSERT_EQ(run("SavePath\nPath=MyApp\nShortcut=P,app.txt,My Group,Runs it,My App\n", environment), 0);
  const fs::path installed = root_ / "programs" / "MyApp" / "app.txt";
  EXPECT_EQ(read_text_file(installed), "app");
  const std::string entry = read_text_file(root_ / "data" / "applications" / "My Group" / "My App.desktop");
  EXPECT_NE(entry.find(installed.string()), std::string::npos) << entry;
  EXPECT_NE(entry.find("Comment=Runs it"), std::string::npos) << entry;
  const std::string saved = read_text_file(root_ / "config" / "korvane-sfx" / "saved-paths.ini");
  EXPECT_NE(saved.find((root_ / "programs" / "MyApp").string()), std::string::npos) << saved;
  EXPECT_TRUE(fs::is_empty(root_ / "out"));
}

// --noexec runs no program of the package now or later: no startup entry
// (it would start one at the next login), with a line saying so; the other
// shortcuts are made as without it.
TEST_F(ScriptActions, NoexecMakesNoStartupEntry) {
  const std::string environment = "XDG_CONFIG_HOME='" + (root_ / "config").string() + "' XDG_DESKTOP_DIR='" +
                                  (root_ / "desktop").string() + "'";
  const std::string script = "Shortcut=T,app.txt,,Starts it,My App\nShortcut=D,app.txt,,Shows it,My App\n";
  const fs::path startup_entry = root_ / "config" / "autostart" / "My App.desktop";
  const fs::path desktop_entry = root_ / "desktop" / "My App.desktop";
  struct Case {
    const char* arguments;
    bool startup_entry;
  };
  for (const Case& c : {Case{"--noexec", false}, Case{"", true}}) {
    SCOPED_TRACE(c.arguments);
    for (const char* folder : {"config", "desktop", "out"}) fs::remove_all(root_ / folder);
    fs::create_directory(root_ / "out");
    ASSERT_EQ(run(script, environment, c.arguments), 0);
    EXPECT_EQ(fs::exists(startup_entry), c.startup_entry);
    EXPECT_TRUE(fs::exists(desktop_entry));
    const std::string shown = read_text_file(root_ / "stdout.txt");
    EXPECT_EQ(shown.find("Skipping the startup entry " + startup_entry.string() + ": --noexec") !=
                  std::string::npos,
              !c.startup_entry)
        << shown;
  }
}
