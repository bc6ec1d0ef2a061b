#include "shell/command_line.h"

#include <gtest/gtest.h>

namespace {

struct CommandLineCase {
  const char* line;
  const char* tail;
  int silent;
};

TEST(CommandLine, TailAndSilentSwitch) {
  const CommandLineCase cases[] = {
      {"\"C:\\Program Files\\setup.exe\" /s", " /s", 1},
      {"setup.exe -S", " -S", 1},
      {"setup.exe x-s", " x-s", 0},        // minus not at a word start
      {"setup.exe \"/s\"", " \"/s\"", 0},  // inside quotes
      {"setup.exe /sx", " /sx", 0},        // s followed by a letter
      {"setup.exe    ", "", 0},            // only spaces: no tail
      {"\"C:\\setup.exe /s", "", 0},       // no closing quote: no tail
      {"setup.exe", "", 0},
      {"setup.exe/s", "/s", 1},  // a slash starts the tail too
      {"setup.exe -x /S go", " -x /S go", 1},
      {"\"a b.exe\" \"x\" /s", " \"x\" /s", 1},
      // The slashes of a program path neither start the tail nor switch.
      {"C:/x/s", "", 0},
      {"C:/x/s /S", " /S", 1},
      {"/x/s", "", 0},
      {"\"/tmp/x/s\"", "", 0},
      {"\"/tmp/a/s b/setup\" go", " go", 0},
      {"C:\\apps\\setup.exe/s", "/s", 1},
      {"C:/apps/setup.exe/s", "", 0},
      {"../s", "", 0},
      {"./setup -s", " -s", 1},
      {"C:/apps/setup.exe \"a b\"", " \"a b\"", 0},
  };
  for (const CommandLineCase& c : cases) {
    char tail[1024];
    int silent = 0;
    bool from_command_line = false;
    parse_command_line(c.line, tail, sizeof(tail), &silent, &from_command_line);
    EXPECT_STREQ(tail, c.tail) << c.line;
    EXPECT_EQ(silent, c.silent) << c.line;
    EXPECT_EQ(from_command_line, c.silent == 1) << c.line;
  }
}

TEST(CommandLine, LongTailIsCut) {
  std::string line = "setup.exe " + std::string(3000, 'a');
  char tail[1024];
  int silent = 0;
  bool from_command_line = false;
  parse_command_line(line.c_str(), tail, sizeof(tail), &silent, &from_command_line);
  EXPECT_EQ(std::string(tail).size(), 1023u);
}

}  // namespace
