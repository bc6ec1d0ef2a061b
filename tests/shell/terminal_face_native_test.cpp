// The terminal front end in this process, its standard input and output
// moved onto a pseudo-terminal: the answers are typed ahead, what it drew is
// read back afterwards.
#include "shell/terminal_face.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/message_ids.h"
#include "shell/process_state.h"
#include "tests/shell/catalogue_fixture.h"

namespace {

class FaceOnTerminal : public testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    // Answers are typed ahead, before the face has written its question;
    // their echo would land anywhere in between.
    termios mode{};
    tcgetattr(slave_, &mode);
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(slave_, TCSANOW, &mode);
    fcntl(master_, F_SETFL, O_NONBLOCK);
    std::fflush(stdout);
    saved_in_ = dup(0);
    saved_out_ = dup(1);
    dup2(slave_, 0);
    dup2(slave_, 1);
  }
  void TearDown() override {
    restore();
    close(slave_);
    close(master_);
    ProcessState& state = process_state();
    state.overwrite_all = false;
    state.skip_all = false;
    state.run_state = 0;
    state.extracting = false;
  }
  void restore() {
    if (saved_in_ < 0) return;
    dup2(saved_in_, 0);
    dup2(saved_out_, 1);
    close(saved_in_);
    close(saved_out_);
    saved_in_ = saved_out_ = -1;
  }
  void type(const std::string& text) {
    ASSERT_EQ(write(master_, text.data(), text.size()), ssize_t(text.size()));
  }
  // What the face wrote so far.
  std::string screen() {
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(master_, buffer, sizeof(buffer))) > 0) out.append(buffer, static_cast<size_t>(n));
    return out;
  }

  int master_ = -1;
  int slave_ = -1;
  int saved_in_ = -1;
  int saved_out_ = -1;
};

TEST_F(FaceOnTerminal, ReplaceAnswers) {
  struct Case {
    const char* typed;
    ReplaceAnswer answer;
    bool overwrite_all, skip_all;
    const char* name;  // the name buffer afterwards
    int run_state;
  };
  const Case cases[] = {
      {"y\n", ReplaceAnswer::replace, false, false, "old.txt", 0},
      {"N\n", ReplaceAnswer::keep, false, false, "old.txt", 0},
      {"?\n\nyes\n", ReplaceAnswer::replace, false, false, "old.txt", 0},  // asked again
      {"a\n", ReplaceAnswer::replace, true, false, "old.txt", 0},
      {"e\n", ReplaceAnswer::keep, false, true, "old.txt", 0},
      {"r\n\nr\nnew name.txt\n", ReplaceAnswer::rename, false, false, "new name.txt", 0},
      {"c\n", ReplaceAnswer::cancel, false, false, "old.txt", 1},
  };
  for (const Case& c : cases) {
    TerminalFace face(nullptr, false);
    ProcessState& state = process_state();
    state.overwrite_all = state.skip_all = false;
    state.run_state = 0;
    type(std::string(c.typed) + "n\n");  // the second question, where there is one
    char name[64] = "old.txt";
    const ReplaceAnswer answer = face.ask_replace(name, sizeof(name), 5, 0);
    const std::string shown = screen();
    // Once all or never was answered, nothing more is asked.
    const ReplaceAnswer next = face.ask_replace(name, sizeof(name), 5, 0);
    const std::string shown_next = screen();
    restore();
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(answer, c.answer) << shown;
    EXPECT_EQ(state.overwrite_all, c.overwrite_all);
    EXPECT_EQ(state.skip_all, c.skip_all);
    EXPECT_STREQ(name, c.name);
    EXPECT_EQ(state.run_state, c.run_state);
    EXPECT_NE(shown.find("old.txt already exists."), std::string::npos) << shown;
    if (c.overwrite_all || c.skip_all) {
      EXPECT_EQ(next, c.answer);
      EXPECT_EQ(shown_next, "");
    }
    TearDown();
    SetUp();
  }
}

// One line drawn over and over, never wider than the terminal; an error
// line stands on a line of its own, in bold red, and the progress line
// comes back under it.
TEST_F(FaceOnTerminal, ProgressLineAndErrorLines) {
  TerminalFace face(nullptr, false);
  process_state().extracting = true;
  face.set_progress(4 << 20, 0);
  face.append_line(("Extracting " + std::string(200, 'n')).c_str(), false);
  face.set_progress(4 << 20, 1 << 20);
  face.set_progress(4 << 20, (1 << 20) + 10);  // the same percent: not drawn again
  face.append_line("Cannot create x", true);
  face.set_progress(4 << 20, 4 << 20);
  const std::string shown = screen();
  restore();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\r') - std::count(shown.begin(), shown.end(), '\n'), 5)
      << shown;
  EXPECT_NE(shown.find("\r\x1b[K 25%  1024 KB / 4096 KB  Extracting nnn"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\r\n\x1b[1;31mCannot create x\x1b[0m\r\n\r\x1b[K 25%"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\r\x1b[K100%  4096 KB / 4096 KB"), std::string::npos) << shown;
  for (size_t at = shown.find("\x1b[K"); at != std::string::npos; at = shown.find("\x1b[K", at + 1)) {
    const std::string line = shown.substr(at + 3, shown.find_first_of("\r\n", at) - at - 3);
    EXPECT_EQ(line.size(), line.find("Extracting") == std::string::npos ? line.size() : 79u) << line;
    EXPECT_LE(line.size(), 79u) << line;
  }
}

// The password: asked once, kept for the next file, never shown (that the
// typed characters are not echoed the installer tests show on a terminal
// of their own).
TEST_F(FaceOnTerminal, PasswordAskedOnceWithoutEcho) {
  TerminalFace face(nullptr, false);
  ProcessState& state = process_state();
  state.dialog_password[0] = 0;
  char password[128] = {};
  char again[128] = {};
  type("s3cr3t\n");
  const bool first = face.ask_password("a.txt", password, sizeof(password));
  const bool second = face.ask_password("b.txt", again, sizeof(again));
  const std::string shown = screen();
  termios mode{};
  tcgetattr(slave_, &mode);
  restore();  // the checks write on the usual output
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
  EXPECT_STREQ(password, "s3cr3t");
  EXPECT_STREQ(again, "s3cr3t");
  EXPECT_NE(shown.find("Password for a.txt: "), std::string::npos) << shown;
  EXPECT_EQ(shown.find("b.txt"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("s3cr3t"), std::string::npos) << shown;
  EXPECT_EQ(mode.c_lflag & ECHO, 0u);  // the mode as it was before
  std::memset(state.dialog_password, 0, sizeof(state.dialog_password));
}

// The y/N questions: only an answer starting with y (either case) is yes.
TEST_F(FaceOnTerminal, YesNoQuestions) {
  struct Case {
    const char* typed;
    bool yes;
  };
  const Case cases[] = {{"y\n", true}, {" Yes\n", true}, {"\n", false}, {"no\n", false}, {"j\n", false}};
  TerminalFace face(nullptr, false);
  struct Result {
    bool retry, temp_mode;
    std::string shown;
  };
  std::vector<Result> results;
  for (const Case& c : cases) {
    type(c.typed);
    const bool retry = face.ask_write_retry("a.txt");
    type(c.typed);
    const bool temp_mode = face.ask_yes_no("Install now?", "Demo");
    results.push_back({retry, temp_mode, screen()});
  }
  restore();  // the checks write on the usual output
  for (size_t i = 0; i < results.size(); i++) {
    SCOPED_TRACE(cases[i].typed);
    EXPECT_EQ(results[i].retry, cases[i].yes);
    EXPECT_EQ(results[i].temp_mode, cases[i].yes);
    EXPECT_NE(results[i].shown.find("Writing a.txt failed. Retry? [y/N] "), std::string::npos)
        << results[i].shown;
    EXPECT_NE(results[i].shown.find("Install now? [y/N] "), std::string::npos) << results[i].shown;
  }
}

// The catalogue translates the terminal's own texts as it does the others.
TEST_F(FaceOnTerminal, PromptsAndClosingLineComeFromTheCatalogue) {
  using namespace catalogue_fixture;
  TearDown();  // the catalogue is loaded with the usual output
  LoadedCatalogue catalogue(
      module_bytes(record('s', "", "Do you accept the license? [y/N] ", "Lizenz annehmen? [j/N] ") +
                   record('s', "", "%s [y/N] ", "%s [j/N] ")));
  ASSERT_TRUE(catalogue.loaded);
  SetUp();
  TerminalFace face(nullptr, false);
  type("y\nno\n");
  const bool accepted = face.show_license("", "Terms");
  const bool yes = face.ask_yes_no("Weiter?", "");
  const std::string shown = screen();
  restore();
  EXPECT_TRUE(accepted);
  EXPECT_FALSE(yes);
  EXPECT_NE(shown.find("Terms\r\nLizenz annehmen? [j/N] "), std::string::npos) << shown;
  EXPECT_NE(shown.find("Weiter? [j/N] "), std::string::npos) << shown;
}

// A translation is data that came with the installer: its texts cannot drive
// the terminal or reorder what is shown any more than a name can. Control
// and format characters are escaped in them too; the line ends a text holds
// stay. (The argument, a name, was escaped already and stays as it was.)
TEST_F(FaceOnTerminal, CatalogueTextsAreEscapedLikeNames) {
  using namespace catalogue_fixture;
  TearDown();
  LoadedCatalogue catalogue(module_bytes(record('s', "", "Extracting %s",
                                                "\x1b]0;owned\x07"
                                                "Entpacke\xe2\x80\xae %s\\nfertig") +
                                         record('s', "", "%s [y/N] ", "\x1b[2J%s \xe2\x81\xa6[j/N] ")));
  ASSERT_TRUE(catalogue.loaded);
  SetUp();
  TerminalFace face(nullptr, false);
  face.show_message(kMsgExtracting,
                    "a\xe2\x80\x8f"
                    "b.txt");
  type("n\n");
  face.ask_yes_no("Weiter\x1b[1m?", "");
  const std::string shown = screen();
  restore();
  EXPECT_NE(shown.find("\\x1B]0;owned\\x07Entpacke\\u202E a\\u200Fb.txt\r\nfertig\r\n"), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("\\x1B[2JWeiter\\x1B[1m? \\u2066[j/N] "), std::string::npos) << shown;
  EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
}

}  // namespace
