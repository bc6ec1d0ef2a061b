/*
 * Drives run_script and begin_installation through RecordingFace, which stands in for the
 * installer face, keeps every text, caption, destination, choice, license and question it is
 * given, and answers as its two flags say. The fixture resets the test hooks and the shared
 * process_state before and after each test and frees the heap start and license texts. run points
 * the state's comment text at the script and calls run_script once for each listed phase, in
 * order. Table tests call SetUp and TearDown for every case, so each case starts from empty state
 * and a fresh face.
 */
#include "shell/script_runner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "runtime/heap_memory.h"
#include "shell/installation_flow.h"
#include "shell/installer_face.h"
#include "shell/process_state.h"
#include "shell/script_commands.h"
#include "tests/support/test_hooks.h"

namespace {

// Records what the script shows and answers the questions as told.
class RecordingFace final : public InstallerFace {
 public:
  // Error lines get a "! " prefix, which the reading-error test looks for.
  void append_line(const char* text, bool error) override {
    lines.push_back((error ? "! " : "") + std::string(text));
  }
  void show_start_text(const char* text) override { start_texts.push_back(text); }
  void set_caption(const char* caption) override { captions.push_back(caption); }
  void set_destination(const char* path) override {
    // The base class still handles the destination before it is recorded.
    InstallerFace::set_destination(path);
    destinations.push_back(path);
  }
  void add_destination_choice(const char* path) override { choices.push_back(path); }
  // Only the last call is kept.
  void lock_destination(bool field, bool browse) override { locked = {field, browse}; }
  bool show_license(const char* caption, const char* text) override {
    licenses.push_back(std::string(caption) + "|" + text);
    return accept_license;
  }
  bool ask_yes_no(const char* question, const char* caption) override {
    questions.push_back(std::string(question) + "|" + caption);
    return answer_yes;
  }

  std::vector<std::string> lines, start_texts, captions, destinations, choices, licenses, questions;
  std::pair<bool, bool> locked{false, false};
  bool accept_license = true;
  bool answer_yes = true;
};

class ScriptRunner : public testing::Test {
 protected:
  void SetUp() override {
    // The face is reset before it is installed, so records from an earlier case are gone.
    reset_test_hooks();
    process_state() = ProcessState{};
    face = RecordingFace();
    install_installer_face(&face);
  }
  void TearDown() override {
    // Both texts are heap strings the script sets; they are freed before the state is cleared.
    mem_free(process_state().start_text);
    mem_free(process_state().license_text);
    process_state() = ProcessState{};
    reset_test_hooks();
  }
  // Runs the phases of the start window's set-up over script, in order.
  void run(const std::string& script, std::initializer_list<int> phases) {
    // The script is kept in the fixture so that comment_text stays valid across several calls of
    // run.
    script_ = script;
    process_state().comment_text = script_.data();
    process_state().comment_length = static_cast<int32_t>(script_.size());
    for (int phase : phases) run_script(phase);
  }
  std::string start_text() const {
    const char* text = process_state().start_text;
    // "(none)" stands for a start text that was never set.
    return text ? text : "(none)";
  }

  RecordingFace face;
  std::string script_;
};

// Two Text lines join with "<br>", an argument is expanded but a block is not, and a blank before
// the word or before "=" makes the line no command.
TEST_F(ScriptRunner, TextsAndCaption) {
  platform::set_environment("JAX_TEST_WORD", "expanded");
  const struct {
    const char* script;
    const char* text;
  } cases[] = {
      {"Text=A\nText=B\n", "A<br>B"},
      {"text=%JAX_TEST_WORD%\n", "expanded"},
      {"Text\n{\n%JAX_TEST_WORD% stays\n}\n", "%JAX_TEST_WORD% stays\r\n"},
      {" Text=A\n", "(none)"},                        // a leading blank: no command
      {"Text =A\n", "(none)"},                        // nor one before "="
      {"Text\n\n{\nkept\n}\n", "\r\n{\r\nkept\r\n"},  // "{" after the first line is text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    SetUp();
    run(c.script, {kPhaseInit, kPhaseStartTexts});
    EXPECT_EQ(start_text(), c.text);
    TearDown();
  }
}

// Block lines are read as command lines too: a Title inside the License
// block names the start window in its phase.
TEST_F(ScriptRunner, BlockLinesAreCommandsToo) {
  // The block is kept raw as the license text, yet its Title line still acts in the start-text
  // phase.
  run("License=Terms\n{\nTitle=From the block\nYou agree.\n}\n", {kPhaseStartTexts, kPhaseLicense});
  EXPECT_EQ(face.captions, std::vector<std::string>{"From the block"});
  EXPECT_STREQ(process_state().license_caption, "Terms");
  ASSERT_NE(process_state().license_text, nullptr);
  EXPECT_STREQ(process_state().license_text, "Title=From the block\r\nYou agree.\r\n");
}

// Silent=1 wins whichever comes first, a missing or non-numeric value gives 2, and a silent switch
// from the command line outlasts Silent=0; Overwrite alone sets overwrite_all, =2 sets skip_all,
// later values leave skip_all set, and =1 then =0 leaves neither set.
TEST_F(ScriptRunner, SilentAndOverwritePrecedence) {
  const struct {
    const char* script;
    bool from_command_line;
    int silent;
    bool overwrite_all, skip_all;
  } cases[] = {
      {"Silent=1\nSilent=2\n", false, 1, false, false},
      {"Silent=2\nSilent=1\n", false, 1, false, false},
      {"Silent=x\n", false, 2, false, false},
      {"Silent\n", false, 2, false, false},
      {"Silent=0\n", true, 1, false, false},
      {"Overwrite\n", false, 0, true, false},
      {"Overwrite=2\n", false, 0, false, true},
      {"Overwrite=2\nOverwrite=5\n", false, 0, false, true},
      {"Overwrite=1\nOverwrite=0\n", false, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    SetUp();
    // A silent switch from the command line is shown by presetting silent_mode to 1.
    if (c.from_command_line) process_state().silent_mode = 1;
    run(c.script, {kPhaseInit});
    EXPECT_EQ(process_state().silent_mode, c.silent);
    EXPECT_EQ(process_state().overwrite_all, c.overwrite_all);
    EXPECT_EQ(process_state().skip_all, c.skip_all);
    TearDown();
  }
}

// Path in the start phase: relative, rooted and drive forms stand as written;
// the destination field shows the folder and its list offers it.
TEST_F(ScriptRunner, PathChoosesTheDestination) {
  const struct {
    const char* script;
    const char* folder;
  } cases[] = {
      {"Path=.\\Sub\n", "Sub"},
      {"Path=\"C:\\Apps\\My App\"\n", "C:\\Apps\\My App"},
      {"Path=\\rooted\n", "\\rooted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    SetUp();
    run(c.script, {kPhaseInit, kPhaseStartTexts});
    // Shown with the system's own separator.
    std::string folder = c.folder;
    // The expected folder is rewritten with platform::kPathSeparator in place of each backslash.
    for (char& ch : folder) {
      if (ch == '\\') ch = platform::kPathSeparator;
    }
    EXPECT_EQ(face.destinations, std::vector<std::string>{folder});
    EXPECT_EQ(face.choices, std::vector<std::string>{folder});
    EXPECT_EQ(process_state().default_path, folder);
    TearDown();
  }
}

// The question and caption split at "@" or ","; with no argument or a command-line silent switch
// nothing is asked; a "no" sets run_state to 1 and temp_mode_declined.
TEST_F(ScriptRunner, TempModeAsksAndADeclineStops) {
  const struct {
    const char* script;
    bool silent_switch, answer;
    const char* question;  // null: nothing asked
    int run_state;
  } cases[] = {
      {"TempMode=Install now?@Setup\n", false, true, "Install now?|Setup", 0},
      {"TempMode=Install now?,Setup\n", false, true, "Install now?|Setup", 0},
      {"TempMode=Two\\nlines@Cap\n", false, true, "Two\nlines|Cap", 0},
      {"TempMode\n", false, false, nullptr, 0},
      {"TempMode=Install now?@Setup\n", true, false, nullptr, 0},
      {"TempMode=Install now?@Setup\n", false, false, "Install now?|Setup", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    SetUp();
    process_state().silent_from_command_line = c.silent_switch;
    face.answer_yes = c.answer;
    // The init phase alone already sets temp_mode and silent mode 2, before anything is asked.
    run(c.script, {kPhaseInit});
    EXPECT_TRUE(process_state().temp_mode);
    EXPECT_EQ(process_state().silent_mode, 2);
    run(c.script, {kPhaseTempFolder});
    EXPECT_EQ(face.questions, c.question ? std::vector<std::string>{c.question} : std::vector<std::string>{});
    EXPECT_EQ(process_state().run_state, c.run_state);
    EXPECT_EQ(process_state().temp_mode_declined, c.run_state == 1);
    EXPECT_EQ(face.destinations.size(), 1u);  // the temporary folder
    TearDown();
  }
}

// With no comment text, every phase from 0 to 7 leaves the start text and captions untouched.
TEST_F(ScriptRunner, NoScriptDoesNothing) {
  for (int phase = 0; phase < 8; phase++) run_script(phase);
  EXPECT_EQ(start_text(), "(none)");
  EXPECT_TRUE(face.captions.empty());
}

// An error line written while the comment is read takes the place of the
// instructions; the set-up does not start the installation by itself
// unless the run is silent.
TEST_F(ScriptRunner, ErrorWhileReadingTheCommentReplacesTheInstructions) {
  for (const int silent : {0, 1}) {
    SetUp();
    process_state().silent_mode = silent;
    // A module file that does not exist makes reading the comment fail.
    std::snprintf(process_state().module_file_name, 1024, "%s", "no such module file");
    // The installation starts by itself only in a silent run.
    EXPECT_EQ(begin_installation(face), silent != 0);
    EXPECT_TRUE(face.start_texts.empty());
    ASSERT_FALSE(face.lines.empty());
    EXPECT_EQ(face.lines[0].substr(0, 2), "! ");
    TearDown();
  }
}

}  // namespace
