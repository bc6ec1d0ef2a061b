// The Linux installer on a terminal: installers built with jaxpack run on a
// pseudo-terminal, the test reads what they show and types the answers.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/shell/installer_run_folder.h"

namespace {
namespace fs = std::filesystem;

std::string quote(const std::string& s) { return "'" + s + "'"; }

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) n++;
  return n;
}

class Terminal : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fresh_run_folder("terminal");
    fs::create_directories(dir_ / "src");
    fs::create_directories(dir_ / "out");
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  void write(const fs::path& relative, const std::string& content) {
    fs::create_directories((dir_ / "src" / relative).parent_path());
    std::ofstream(dir_ / "src" / relative, std::ios::binary) << content;
  }

  // jaxpack a <switches> with the comment, then the module in front.
  void pack(const std::string& comment, const std::string& switches, const std::string& sources) {
    std::ofstream(dir_ / "comment.txt", std::ios::binary) << comment;
    const std::string z = comment.empty() ? "" : " -z../comment.txt";
    const std::string command = "cd " + quote((dir_ / "src").string()) + " && " JAXPACK_PATH " a " +
                                switches + z + " ../archive.jax " + sources +
                                " >/dev/null 2>&1 && cat " JAXSFX_PATH
                                " ../archive.jax > ../setup && chmod +x ../setup";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  // Starts the installer in out on a new pseudo-terminal 80 columns wide.
  void start(const std::vector<std::string>& arguments = {}) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      if (chdir((dir_ / "out").c_str()) != 0) _exit(126);
      unsetenv("JAXSFX_PASSWORD");
      const std::string installer = (dir_ / "setup").string();
      std::vector<char*> argv{const_cast<char*>(installer.c_str())};
      for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(installer.c_str(), argv.data());
      _exit(127);
    }
  }

  // Reads what the installer shows until text appears after what earlier
  // waits consumed; false after 10 seconds or at the end of its output.
  bool expect(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      const size_t at = screen_.find(text, consumed_);
      if (at != std::string::npos) {
        consumed_ = at + text.size();
        return true;
      }
      if (std::chrono::steady_clock::now() > deadline || !read_some(100)) return false;
    }
  }
  // Reads once, waiting up to ms milliseconds; false at the end of output.
  bool read_some(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return true;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof(buffer));
    if (n <= 0) return false;
    screen_.append(buffer, static_cast<size_t>(n));
    return true;
  }
  void type(const std::string& text) {
    ASSERT_EQ(::write(master_, text.data(), text.size()), ssize_t(text.size()));
  }

  // Reads the rest of the output and returns the exit code (-1: killed
  // after 20 seconds, or no exit).
  int finish() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool reading = true;
    while (std::chrono::steady_clock::now() < deadline) {
      if (reading) reading = read_some(50);
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        for (int i = 0; i < 100 && reading; i++) reading = read_some(20);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (!reading) usleep(10000);
    }
    return -1;
  }

  std::string out(const std::string& name) const { return read_file(dir_ / "out" / name); }

  fs::path dir_;
  pid_t pid_ = -1;
  int master_ = -1;
  std::string screen_;
  size_t consumed_ = 0;
};

// The script of the interactive tests; its Path is the folder inst beside
// the installer.
std::string script(const fs::path& dir) {
  return "Title=Demo App\n"
         "Text\n{\n<h1>Welcome</h1> to the demo\nSecond line\n}\n"
         "License=Demo terms\n{\nDo no harm.\n}\n"
         "Path=" +
         (dir / "inst").string() + "\n";
}

// The whole interactive run: title, start text, license accepted,
// destination typed instead of the default, one progress line redrawn in
// place, and the closing line. The screen is kept as a build artifact.
TEST_F(Terminal, InteractiveInstallShowsTextsAsksAndSumsUp) {
  write("app/a.txt", "alpha");
  write("app/b.bin", std::string(300000, 'b'));
  const std::string long_name = "app/" + std::string(150, 'n') + ".txt";
  write(long_name, "long");
  pack(script(dir_), "-m3", "app");
  start();
  ASSERT_TRUE(expect("Demo App")) << screen_;
  ASSERT_TRUE(expect("Welcome")) << screen_;
  ASSERT_TRUE(expect("Second line")) << screen_;
  ASSERT_TRUE(expect("Do no harm.")) << screen_;
  ASSERT_TRUE(expect("Do you accept the license? [y/N] ")) << screen_;
  type("y\n");
  ASSERT_TRUE(expect("Destination folder [")) << screen_;
  ASSERT_TRUE(expect("inst]: ")) << screen_;
  type("chosen\n");
  // The room needed and free in the destination, before anything is made.
  ASSERT_TRUE(expect("Space needed: 292 KB, free: ")) << screen_;
  ASSERT_TRUE(expect("Installed 3 files into " + (dir_ / "out" / "chosen").string())) << screen_;
  EXPECT_EQ(finish(), 0) << screen_;
  EXPECT_EQ(out("chosen/app/a.txt"), "alpha");
  EXPECT_EQ(out("chosen/app/b.bin").size(), 300000u);
  EXPECT_FALSE(fs::exists(dir_ / "inst"));
  // One line redrawn with carriage returns, never a line per file.
  EXPECT_NE(screen_.find("\r\x1b[K100%"), std::string::npos) << screen_;
  EXPECT_EQ(screen_.find("Extracting app/a.txt\r\n"), std::string::npos) << screen_;
  EXPECT_EQ(out("chosen/" + long_name), "long");
  // Each drawing of the line fits in the 80 columns, the long name cut.
  for (size_t at = screen_.find("\x1b[K"); at != std::string::npos; at = screen_.find("\x1b[K", at + 1)) {
    const size_t end = screen_.find_first_of("\r\n", at);
    EXPECT_LT(end - at - 3, 80u) << screen_.substr(at, end - at);
  }
  // The instructions give way to the script's text.
  EXPECT_EQ(screen_.find("Press Install"), std::string::npos) << screen_;
  const fs::path shots = fs::path(JAX_SCREENSHOT_DIR);
  fs::create_directories(shots);
  std::ofstream(shots / "terminal-progress.txt", std::ios::binary) << screen_;
}

// Enter keeps the script's destination; a declined license installs
// nothing and ends as a cancel.
TEST_F(Terminal, EnterKeepsTheDefaultAndADeclinedLicenseCancels) {
  write("a.txt", "alpha");
  pack(script(dir_), "", "a.txt");
  start();
  ASSERT_TRUE(expect("[y/N] ")) << screen_;
  type("y\n");
  ASSERT_TRUE(expect("]: ")) << screen_;
  type("\n");
  EXPECT_EQ(finish(), 0) << screen_;
  EXPECT_EQ(read_file(dir_ / "inst/a.txt"), "alpha");

  fs::remove_all(dir_ / "inst");
  fs::remove_all(dir_ / "out");
  fs::create_directories(dir_ / "out");
  screen_.clear();
  consumed_ = 0;
  start();
  ASSERT_TRUE(expect("[y/N] ")) << screen_;
  type("n\n");
  EXPECT_EQ(finish(), 255) << screen_;
  EXPECT_NE(screen_.find("Installation cancelled: the license was not accepted"), std::string::npos)
      << screen_;
  EXPECT_TRUE(fs::is_empty(dir_ / "out"));
  EXPECT_FALSE(fs::exists(dir_ / "inst"));
}

// Every answer to the replace question, for two existing files.
TEST_F(Terminal, ReplaceAnswers) {
  struct Case {
    std::vector<std::string> answers;
    int exit_code;
    std::string a, b;     // the contents afterwards
    std::string renamed;  // of renamed.txt ("" when absent)
    size_t questions;
  };
  const Case cases[] = {
      {{"y", "y"}, 0, "new a", "new b", "", 2},
      {{"n", "n"}, 1, "old a", "old b", "", 2},  // nothing extracted: a warning
      {{"a"}, 0, "new a", "new b", "", 1},
      {{"e"}, 1, "old a", "old b", "", 1},
      {{"r", "renamed.txt", "n"}, 0, "old a", "old b", "new a", 2},
      {{"c"}, 255, "old a", "old b", "", 1},  // "Installation cancelled" (below)
      {{"what", "y", "n"}, 0, "new a", "old b", "", 3},
  };
  write("a.txt", "new a");
  write("b.txt", "new b");
  pack("Path=.\n", "", "a.txt b.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers.front());
    fs::remove_all(dir_ / "out");
    fs::create_directories(dir_ / "out");
    std::ofstream(dir_ / "out" / "a.txt") << "old a";
    std::ofstream(dir_ / "out" / "b.txt") << "old b";
    screen_.clear();
    consumed_ = 0;
    start({"--target", "."});
    for (const std::string& answer : c.answers) {
      const std::string prompt = answer == "renamed.txt" ? "New name: " : "[c]ancel: ";
      ASSERT_TRUE(expect(prompt)) << screen_;
      type(answer + "\n");
    }
    EXPECT_EQ(finish(), c.exit_code) << screen_;
    EXPECT_EQ(out("a.txt"), c.a);
    EXPECT_EQ(out("b.txt"), c.b);
    EXPECT_EQ(fs::exists(dir_ / "out" / "renamed.txt") ? out("renamed.txt") : "", c.renamed);
    EXPECT_EQ(count_of(screen_, "already exists"), c.questions) << screen_;
    EXPECT_EQ(count_of(screen_, "Installation cancelled"), c.exit_code == 255 ? 1u : 0u) << screen_;
  }
}

// The password is asked once for the archive and never shown as typed.
TEST_F(Terminal, PasswordIsAskedOnceWithoutEcho) {
  write("a.txt", "secret a");
  write("b.txt", "secret b");
  pack("", "-pZq7wordx", "a.txt b.txt");
  start({"--target", "."});
  ASSERT_TRUE(expect("Password for ")) << screen_;
  ASSERT_TRUE(expect(": ")) << screen_;
  type("Zq7wordx\n");
  EXPECT_EQ(finish(), 0) << screen_;
  EXPECT_EQ(out("a.txt"), "secret a");
  EXPECT_EQ(out("b.txt"), "secret b");
  EXPECT_EQ(count_of(screen_, "Password for "), 1u) << screen_;
  EXPECT_EQ(screen_.find("Zq7wordx"), std::string::npos) << screen_;
}

// --check on a terminal asks for the password as an installation would,
// tests every file and writes nothing; a wrong password fails the check.
TEST_F(Terminal, CheckAsksThePasswordAndWritesNothing) {
  write("a.txt", "secret a");
  write("b.txt", "secret b");
  pack("", "-pZq7wordx", "a.txt b.txt");
  struct Case {
    const char* password;
    int exit_code;
  };
  for (const Case& c : {Case{"Zq7wordx", 0}, Case{"wrong", 3}}) {
    SCOPED_TRACE(c.password);
    screen_.clear();
    consumed_ = 0;
    start({"--check"});
    ASSERT_TRUE(expect("Password for ")) << screen_;
    ASSERT_TRUE(expect(": ")) << screen_;
    type(std::string(c.password) + "\n");
    EXPECT_EQ(finish(), c.exit_code) << screen_;
    EXPECT_TRUE(fs::is_empty(dir_ / "out")) << screen_;
    EXPECT_EQ(count_of(screen_, "Password for "), 1u) << screen_;
    // All is well: one line says so; a failed check has none.
    EXPECT_EQ(count_of(screen_, "Checked 2 files (16 bytes): OK"), c.exit_code == 0 ? 1u : 0u) << screen_;
  }
}

// Ctrl-C at the password prompt cancels, and the terminal echoes again.
TEST_F(Terminal, CtrlCAtThePasswordPromptCancelsAndRestoresEcho) {
  write("a.txt", "secret a");
  pack("", "-pZq7wordx", "a.txt");
  start({"--target", "."});
  ASSERT_TRUE(expect("Password for ")) << screen_;
  ASSERT_TRUE(expect(": ")) << screen_;
  type("\x03");
  EXPECT_EQ(finish(), 255) << screen_;
  EXPECT_NE(screen_.find("Installation cancelled: interrupted"), std::string::npos) << screen_;
  EXPECT_FALSE(fs::exists(dir_ / "out" / "a.txt"));
  termios mode{};
  ASSERT_EQ(tcgetattr(master_, &mode), 0);
  EXPECT_NE(mode.c_lflag & ECHO, 0u);
}

// Ctrl-C while a file is being written ends the run as a cancel and leaves
// no partial file behind.
TEST_F(Terminal, CtrlCDuringExtractionLeavesNoPartialFile) {
  // Large enough that a busy machine still finds it being written: stored,
  // it is written as fast as the disk takes it.
  std::string block(1 << 20, 0);
  uint32_t x = 12345;
  for (char& c : block) {
    x = x * 1103515245 + 12345;
    c = static_cast<char>(x >> 24);
  }
  std::string big;
  for (int i = 0; i < 96; i++) big += block;
  write("big.bin", big);
  big.clear();
  pack("", "-m0", "big.bin");
  start({"--target", "."});
  // Stopped early in the file, so that the Ctrl-C surely finds it at work.
  ASSERT_TRUE(expect("big.bin")) << screen_;
  kill(pid_, SIGSTOP);
  type("\x03");
  kill(pid_, SIGCONT);
  EXPECT_EQ(finish(), 255) << screen_;
  EXPECT_NE(screen_.find("Installation cancelled: interrupted"), std::string::npos) << screen_;
  EXPECT_TRUE(fs::is_empty(dir_ / "out")) << screen_;
}

// A volume that is not beside the first is asked for by name: a typed path
// finds it, c gives up on the file.
TEST_F(Terminal, NextVolumeIsAskedForByName) {
  const uint64_t volume_size = fs::file_size(JAXSFX_PATH) + 50000;
  std::string big(static_cast<size_t>(volume_size), 0);
  uint32_t x = 7;
  for (char& c : big) {
    x = x * 1103515245 + 12345;
    c = static_cast<char>(x >> 24);
  }
  write("big.bin", big);
  const std::string command = "cd " + quote((dir_ / "src").string()) + " && " JAXPACK_PATH " a -m0 -v" +
                              std::to_string(volume_size) +
                              " -sfx'" JAXSFX_PATH "' ../setup big.bin >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  fs::create_directories(dir_ / "elsewhere");
  fs::rename(dir_ / "setup.part2.jax", dir_ / "elsewhere" / "moved.jax");
  fs::create_symlink("setup.part1.sfx", dir_ / "setup");  // the module finds its file by its real name
  struct Case {
    std::string answer;
    bool installed;
  };
  const Case cases[] = {{(dir_ / "elsewhere" / "moved.jax").string(), true}, {"c", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    fs::remove_all(dir_ / "out");
    fs::create_directories(dir_ / "out");
    screen_.clear();
    consumed_ = 0;
    start({"--target", "."});
    ASSERT_TRUE(expect("Volume ")) << screen_;
    ASSERT_TRUE(expect("setup.part2.jax is missing.")) << screen_;
    ASSERT_TRUE(expect("cancel): ")) << screen_;
    type(c.answer + "\n");
    const int code = finish();
    if (c.installed) {
      EXPECT_EQ(code, 0) << screen_;
      EXPECT_TRUE(read_file(dir_ / "out" / "big.bin") == big);
    } else {
      EXPECT_NE(code, 0) << screen_;
      EXPECT_FALSE(fs::exists(dir_ / "out" / "big.bin"));
    }
  }
}

// TempMode's question: yes installs into the temporary folder and runs the
// setup program there, no cancels before anything is written. A target on
// the command line does not move a temporary installation.
TEST_F(Terminal, TempModeQuestion) {
  write("a.txt", "alpha");
  write("setup.sh", "#!/bin/sh\ncat a.txt > ../../ran.txt\n");
  pack("TempMode=Install the demo now?@Demo\nSetup=setup.sh\n", "", "a.txt setup.sh");
  fs::create_directories(dir_ / "temp");
  setenv("TMPDIR", (dir_ / "temp").c_str(), 1);
  struct Case {
    const char* answer;
    int exit_code;
    bool ran;
    std::vector<std::string> arguments;
  };
  for (const Case& c :
       {Case{"y", 0, true, {}}, Case{"n", 255, false, {}}, Case{"y", 0, true, {"--target", "x"}}}) {
    SCOPED_TRACE(c.answer + std::to_string(c.arguments.size()));
    fs::remove(dir_ / "ran.txt");
    screen_.clear();
    consumed_ = 0;
    start(c.arguments);
    ASSERT_TRUE(expect("Install the demo now? [y/N] ")) << screen_;
    type(std::string(c.answer) + "\n");
    EXPECT_EQ(finish(), c.exit_code) << screen_;
    EXPECT_EQ(fs::exists(dir_ / "ran.txt"), c.ran);
    EXPECT_TRUE(fs::is_empty(dir_ / "temp"));
    EXPECT_TRUE(fs::is_empty(dir_ / "out"));
  }
  unsetenv("TMPDIR");
}

// The setup program is waited for on the terminal too: its output comes
// before the closing line, a failure is told in the line above it and the
// exit code is 1.
TEST_F(Terminal, SetupProgramOutputComesBeforeTheClosingLine) {
  write("a.txt", "alpha");
  struct Case {
    const char* ending;
    int exit_code;
    const char* before_closing;
  };
  const Case cases[] = {
      {"exit 0", 0, "setup says hi\r\n"},
      {"exit 4", 1, "setup says hi\r\n\x1b[1;31mThe setup program setup.sh ended with exit code 4"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ending);
    write("setup.sh", std::string("#!/bin/sh\nsleep 0.3\necho setup says $1\n") + c.ending + "\n");
    pack("Setup=setup.sh\n", "", "a.txt setup.sh");
    fs::remove_all(dir_ / "out");
    fs::create_directories(dir_ / "out");
    screen_.clear();
    consumed_ = 0;
    start({"--target", ".", "--", "hi"});
    EXPECT_EQ(finish(), c.exit_code) << screen_;
    const size_t closing = screen_.find("Installed 2 files into ");
    ASSERT_NE(closing, std::string::npos) << screen_;
    const size_t before = screen_.find(c.before_closing);
    ASSERT_NE(before, std::string::npos) << screen_;
    EXPECT_LT(before, closing) << screen_;
  }
}

// Without a script the terminal's own instructions: what it asks, not the
// dialog's buttons.
TEST_F(Terminal, InstructionsWithoutAScriptMatchTheTerminal) {
  write("a.txt", "alpha");
  pack("", "", "a.txt");
  start();
  ASSERT_TRUE(expect("Press Enter to keep the folder shown in brackets")) << screen_;
  ASSERT_TRUE(expect("]: ")) << screen_;
  type("\n");
  EXPECT_EQ(finish(), 0) << screen_;
  for (const char* dialog_word : {"Browse", "Install to", "Press Install", "Press Cancel", "window"})
    EXPECT_EQ(screen_.find(dialog_word), std::string::npos) << dialog_word << "\n" << screen_;
}

// Names in prompts carry the system's separator, as every other line does;
// a wrong password ends in a summary that says so.
TEST_F(Terminal, PromptsShowNamesWithSlashesAndAWrongPasswordIsNamed) {
  write("mid/COPYING", "terms");
  pack("", "-pZq7wordx", "mid");
  fs::create_directories(dir_ / "out" / "mid");
  std::ofstream(dir_ / "out" / "mid" / "COPYING") << "old";
  start({"--target", "."});
  ASSERT_TRUE(expect("Password for mid/COPYING: ")) << screen_;
  type("wrong\n");
  ASSERT_TRUE(expect("mid/COPYING already exists. Replace it?")) << screen_;
  type("y\n");
  EXPECT_EQ(finish(), 3) << screen_;
  EXPECT_EQ(screen_.find("mid\\COPYING"), std::string::npos) << screen_;
  EXPECT_NE(screen_.find("the password may be wrong"), std::string::npos) << screen_;
  EXPECT_EQ(screen_.find("fresh copy"), std::string::npos) << screen_;
  EXPECT_EQ(out("mid/COPYING"), "old");
}

// With -s on a terminal nothing is asked: the script's defaults apply.
TEST_F(Terminal, SilentSwitchAsksNothing) {
  write("a.txt", "alpha");
  pack("Path=" + (dir_ / "inst").string() + "\n", "", "a.txt");
  start({"-s"});
  EXPECT_EQ(finish(), 0) << screen_;
  EXPECT_EQ(read_file(dir_ / "inst/a.txt"), "alpha");
  EXPECT_EQ(screen_.find("Destination folder"), std::string::npos) << screen_;
}

}  // namespace
