#include "shell/setup_program.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "runtime/name_parts.h"
#include "tests/shell/action_fixtures.h"
#include "tests/support/double_byte_code_page.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// What the surroundings saw of one run: window hides and shows, pauses.
struct Observed {
  std::vector<bool> hides;
  std::vector<uint32_t> sleeps;
};
Observed g_observed;
void record_hide(bool hide) { g_observed.hides.push_back(hide); }
void record_sleep(uint32_t ms) { g_observed.sleeps.push_back(ms); }

SetupProgramSurroundings surroundings(const char* tail, bool temp_mode) {
  g_observed = Observed{};
  return SetupProgramSurroundings{tail, temp_mode, record_hide, record_sleep};
}

fs::path recorder_program() {
  char module[kNameBufferSize];
  EXPECT_TRUE(platform::module_file_name(module, sizeof(module)));
#ifdef _WIN32
  return fs::path(module).parent_path() / "jax_setup_recorder.exe";
#else
  return fs::path(module).parent_path() / "jax_setup_recorder";
#endif
}

std::string run_command(const std::string& command, bool presetup, const SetupProgramSurroundings& around) {
  std::vector<char> buffer(kScriptLineSize, 0);
  command.copy(buffer.data(), kScriptLineSize - 1);
  run_setup_program(buffer.data(), presetup, around);
  return read_text_file("recorded.txt");
}

class SetupProgram : public testing::Test {
 protected:
  TempFolder folder_;
  ScopedCurrentFolder in_folder_{folder_.path()};
};

TEST_F(SetupProgram, SplitsFileAndParameters) {
  fs::create_directory("sub");
  write_text_file("setup.exe", "");
  write_text_file("sub/tool.exe", "");
  struct Case {
    const char* command;
    const char* file;
    const char* parameters;
  };
  const Case cases[] = {
      {"setup.exe /s", "setup.exe", "/s"},
      {"setup.exe", "setup.exe", ""},
      {"\"C:\\My Apps\\setup.exe\" /q x", "C:\\My Apps\\setup.exe", " /q x"},
      {"\"no closing quote.exe /s", "no closing quote.exe /s", ""},
      // A switch straight after an existing file starts the parameters.
      {"setup.exe/s", "setup.exe", "/s"},
      {"sub/tool.exe/x y", "sub/tool.exe", "/x y"},
      // Otherwise the "/" separates folders: "sub" is a folder, "missing" is
      // nothing.
      {"sub/setup.exe", "sub/setup.exe", ""},
      {"missing/s", "missing/s", ""},
  };
  for (const Case& c : cases) {
    char buffer[kScriptLineSize];
    std::string(c.command).copy(buffer, sizeof(buffer) - 1);
    buffer[std::string(c.command).size()] = 0;
    SetupCommand command;
    split_setup_command(buffer, &command);
    EXPECT_STREQ(command.file, c.file) << c.command;
    EXPECT_STREQ(command.parameters, c.parameters) << c.command;
  }
}

TEST(SetupCommandTail, JoinsWithOneBlankAndStaysInItsBuffer) {
  struct Case {
    std::string command;
    const char* tail;
    std::string joined;
  };
  const std::string long_command(kScriptLineSize - 1, 'x');
  const std::string nearly_full(kScriptLineSize - 4, 'x');
  const Case cases[] = {
      {"setup.exe", "/s", "setup.exe /s"},
      {"setup.exe", " /s", "setup.exe /s"},
      {"setup.exe", "", "setup.exe"},
      {"", "/s", " /s"},
      // A full argument takes nothing more; a nearly full one what fits.
      {long_command, "/s", long_command},
      {nearly_full, "/silent", nearly_full + " /s"},
  };
  for (const Case& c : cases) {
    // The command line's own buffer, no byte more, so that a sanitizer sees
    // any write past it.
    std::vector<char> buffer(kScriptLineSize, '#');
    c.command.copy(buffer.data(), c.command.size());
    buffer[c.command.size()] = 0;
    append_command_tail(buffer.data(), buffer.size(), c.tail);
    EXPECT_EQ(std::string(buffer.data()), c.joined) << c.command.size() << " + " << c.tail;
  }
}

class SetupCommandTailDoubleByte : public HandMadeDoubleByteCodePage {};

TEST_F(SetupCommandTailDoubleByte, CutsBeforeACharacterThatDoesNotFit) {
  std::vector<char> buffer(kScriptLineSize, 0);
  std::string command(kScriptLineSize - 4, 'x');
  command.copy(buffer.data(), command.size());
  // Room for the blank, "a" and one byte: the double-byte character stays out.
  append_command_tail(buffer.data(), buffer.size(), "a\x81\x40");
  EXPECT_EQ(std::string(buffer.data()), command + " a");
}

TEST(SetupCommandRules, VerbAndPause) {
  struct Case {
    const char* file;
    bool presetup;
    bool temp_mode;
    const char* verb;
    uint32_t pause_ms;
  };
  const Case cases[] = {
      {"setup.exe", false, false, nullptr, 0},     {"SETUP.EXE", true, true, nullptr, 0},
      {"readme.txt", false, false, nullptr, 1000}, {"readme.txt", false, true, nullptr, 7000},
      {"readme.txt", true, true, nullptr, 200},    {"driver.inf", false, false, "Install", 1000},
      {"DRIVER.INF", true, false, "Install", 200}, {"folder.exe\\setup", false, false, nullptr, 1000},
  };
  for (const Case& c : cases) {
    const char* verb = setup_verb(c.file);
    EXPECT_STREQ(verb ? verb : "(none)", c.verb ? c.verb : "(none)") << c.file;
    EXPECT_EQ(setup_pause_ms(c.file, c.presetup, c.temp_mode), c.pause_ms) << c.file;
  }
}

#ifndef _WIN32
// On Linux a program is an executable file, whatever its name.
TEST_F(SetupProgram, NoPauseAfterAnExecutableFile) {
  write_text_file("setup", "#!/bin/sh\n");
  write_text_file("notes", "text");
  fs::permissions("setup", fs::perms::owner_all);
  EXPECT_EQ(setup_pause_ms("./setup", false, true), 0u);
  EXPECT_EQ(setup_pause_ms("./notes", false, true), 7000u);
}
#endif

TEST_F(SetupProgram, RunsTheProgramWithItsParametersAndTheTail) {
  fs::copy_file(recorder_program(), "my setup.exe");
  ScopedEnvironment sfxname("sfxname", "C:\\Downloads\\installer.exe");
  struct Case {
    const char* command;
    const char* tail;
    bool presetup;
    const char* recorded;
  };
  const Case cases[] = {
      {"\"my setup.exe\" a \"b c\" \"\" d\\\"e", "/S", false,
       "arg:a\narg:b c\narg:\narg:d\"e\narg:/S\nsfxname:C:\\Downloads\\installer.exe\n"},
      {"\"my setup.exe\"", " -x", true, "arg:-x\nsfxname:C:\\Downloads\\installer.exe\n"},
  };
  for (const Case& c : cases) {
    fs::remove("recorded.txt");
    // Temporary mode: the program is waited for, its window hidden meanwhile.
    const std::string recorded = run_command(c.command, c.presetup, surroundings(c.tail, true));
    EXPECT_EQ(recorded, c.recorded) << c.command;
    EXPECT_EQ(g_observed.hides, (std::vector<bool>{true, false})) << c.command;
    EXPECT_TRUE(g_observed.sleeps.empty()) << c.command;
  }
}

// The installer's own command tail holds its arguments as the Windows C
// run-time reads them: double quotes and backslashes inside one reach the
// program as they were given.
TEST_F(SetupProgram, TailArgumentsKeepTheirQuotesAndBackslashes) {
  fs::copy_file(recorder_program(), "tail-setup.exe");
  const std::pair<const char*, const char*> cases[] = {
      {"\"a\\\"b\"", "arg:a\"b\n"},
      {"a\\\"b", "arg:a\"b\n"},
      {"\"say \\\"hi there\\\"\"", "arg:say \"hi there\"\n"},
      {"\"C:\\new folder\\\\\" next", "arg:C:\\new folder\\\narg:next\n"},
      {"\"x\\\\\\\"y\"", "arg:x\\\"y\n"},
      {"back\\ \\\\server\\share", "arg:back\\\narg:\\\\server\\share\n"},
      {"\"\" \"two words\"", "arg:\narg:two words\n"},
  };
  for (const auto& [tail, recorded] : cases) {
    fs::remove("recorded.txt");
    const std::string shown = run_command("tail-setup.exe", false, surroundings(tail, true));
    EXPECT_EQ(shown.substr(0, shown.find("sfxname:")), recorded) << tail;
  }
}

TEST_F(SetupProgram, MissingPresetupProgramRunsNothing) {
  fs::copy_file(recorder_program(), "present.exe");
  for (const char* command : {"missing.exe", "missing", "missing.exe /s"}) {
    run_command(command, true, surroundings("", false));
    EXPECT_TRUE(g_observed.hides.empty()) << command;
    EXPECT_TRUE(g_observed.sleeps.empty()) << command;
  }
  EXPECT_FALSE(fs::exists("recorded.txt"));
}

#ifndef _WIN32
// A document is opened with xdg-open; here a stand-in found first in PATH
// records what it was asked to open.
TEST_F(SetupProgram, OpensADocumentWithXdgOpen) {
  fs::create_directory("bin");
  write_text_file("bin/xdg-open",
                  "#!/bin/sh\nprintf 'open:%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.txt\"\n");
  fs::permissions("bin/xdg-open", fs::perms::owner_all);
  write_text_file("read me.txt", "text");
  const std::string path = (fs::current_path() / "bin").string() + ":" + std::getenv("PATH");
  ScopedEnvironment search_path("PATH", path.c_str());
  // A name that is neither a file nor a program starts nothing.
  run_command("\"not there.txt\"", false, surroundings("", false));
  EXPECT_TRUE(g_observed.sleeps.empty());
  run_command("\"read me.txt\"", false, surroundings("", false));
  // A setup program outside temporary mode is not waited for.
  EXPECT_TRUE(g_observed.hides.empty());
  EXPECT_EQ(g_observed.sleeps, std::vector<uint32_t>{1000});
  for (int i = 0; i < 500 && !fs::exists("bin/xdg-open.txt"); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(read_text_file("bin/xdg-open.txt"),
            "open:" + (fs::current_path() / "read me.txt").string() + "\n");
}

// Extracted files carry no execute permission: a script or an ELF program
// the script names is made executable and run itself, not handed to
// xdg-open.
TEST_F(SetupProgram, RunsAnExtractedProgramWithoutItsExecuteMode) {
  fs::create_directory("bin");
  write_text_file("bin/xdg-open", "#!/bin/sh\ntouch \"$0.txt\"\n");
  fs::permissions("bin/xdg-open", fs::perms::owner_all);
  const std::string path = (fs::current_path() / "bin").string() + ":" + std::getenv("PATH");
  ScopedEnvironment search_path("PATH", path.c_str());
  ScopedEnvironment sfxname("sfxname", "/x/installer");
  fs::copy_file(recorder_program(), "elf-setup");
  write_text_file("script-setup", "#!/bin/sh\nexec \"$(dirname \"$0\")/elf-setup\" script \"$@\"\n");
  for (const char* name : {"elf-setup", "script-setup"})
    fs::permissions(name, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const std::pair<const char*, const char*> cases[] = {
      {"elf-setup /q", "arg:/q\nsfxname:/x/installer\n"},
      {"script-setup /q", "arg:script\narg:/q\nsfxname:/x/installer\n"},
  };
  for (const auto& [command, recorded] : cases) {
    fs::remove("recorded.txt");
    EXPECT_EQ(run_command(command, false, surroundings("", true)), recorded) << command;
    EXPECT_TRUE(g_observed.sleeps.empty()) << command;
  }
  EXPECT_EQ(fs::status("script-setup").permissions() & (fs::perms::owner_exec | fs::perms::group_exec),
            fs::perms::owner_exec | fs::perms::group_exec);
  EXPECT_EQ(fs::status("script-setup").permissions() & fs::perms::others_exec, fs::perms::none);
  EXPECT_FALSE(fs::exists("bin/xdg-open.txt"));
}

// The program starts with the default action of a closed pipe, whatever
// this process does with it.
TEST_F(SetupProgram, StartsTheProgramWithDefaultSignals) {
  write_text_file("show-signals",
                  "#!/bin/sh\ngrep '^SigIgn' /proc/$$/status > signals.tmp && mv signals.tmp signals.txt\n");
  fs::permissions("show-signals", fs::perms::owner_all);
  struct sigaction ignore {
  }, saved{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &saved);
  run_command("show-signals", true, surroundings("", false));
  sigaction(SIGPIPE, &saved, nullptr);
  const std::string line = read_text_file("signals.txt");
  ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
  const unsigned long long ignored = std::stoull(line.substr(7), nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << line;
}
// With a reporter for the exit code (the Linux module's) the setup program
// is waited for to its end, without a pause after it, and only a failing
// exit code is reported, with the file as the script names it.
std::vector<std::pair<std::string, int>> g_reported;
void record_exit_code(const char* file, int exit_code) { g_reported.emplace_back(file, exit_code); }

TEST_F(SetupProgram, WaitedForAndAFailingExitCodeReportedWhenAsked) {
  write_text_file("ok.sh", "#!/bin/sh\nsleep 0.3\ntouch ok.txt\n");
  write_text_file("fails.sh", "#!/bin/sh\nsleep 0.3\ntouch fails.txt\nexit 7\n");
  struct Case {
    const char* command;
    const char* made;
    std::vector<std::pair<std::string, int>> reported;
  };
  const Case cases[] = {
      {"ok.sh", "ok.txt", {}},
      {"fails.sh /q", "fails.txt", {{"fails.sh", 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    g_reported.clear();
    SetupProgramSurroundings around = surroundings("", false);
    around.report_exit_code = record_exit_code;
    std::vector<char> buffer(kScriptLineSize, 0);
    std::string(c.command).copy(buffer.data(), kScriptLineSize - 1);
    run_setup_program(buffer.data(), false, around);
    EXPECT_TRUE(fs::exists(c.made));
    EXPECT_EQ(g_reported, c.reported);
    EXPECT_TRUE(g_observed.sleeps.empty());
  }
}
#endif

}  // namespace
