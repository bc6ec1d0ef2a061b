/*
 * Checks the pieces that turn script lines into settings. These are command lookup and the phases
 * in which each command acts, the joining of Text lines, and the Silent and Overwrite updates to
 * ProcessState. They also include Path resolution against the program files folder, TempMode's
 * question and caption, and Shortcut target splitting and link-path building. Fields come from
 * split_script_field, which returns where the next field starts, and from read_script_line. The
 * last test checks that trail bytes in a double-byte code page are neither treated as separators
 * nor as escapes.
 */
#include "shell/script_commands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "runtime/dbcs_table.h"
#include "runtime/heap_memory.h"
#include "runtime/name_parts.h"
#include "shell/script_reader.h"
#include "tests/support/double_byte_code_page.h"

namespace {

TEST(ScriptCommands, WordsAreWholeAndCaseBlind) {
  const std::pair<const char*, ScriptCommand> cases[] = {
      {"Delete", kScriptDelete},     {"text", kScriptText},         {"TITLE", kScriptTitle},
      {"Path", kScriptPath},         {"silent", kScriptSilent},     {"OverWrite", kScriptOverwrite},
      {"Setup", kScriptSetup},       {"tempmode", kScriptTempMode}, {"License", kScriptLicense},
      {"Presetup", kScriptPresetup}, {"ExtSign", kScriptExtSign},   {"shortcut", kScriptShortcut},
      {"SAVEPATH", kScriptSavePath}, {" Silent", kScriptUnknown},   {"Silent ", kScriptUnknown},
      {"Sil", kScriptUnknown},       {"Silently", kScriptUnknown},  {"", kScriptUnknown},
  };
  // Matching is whole-word and ignores case. A leading or trailing space, a prefix or a longer
  // word gives kScriptUnknown.
  for (const auto& [word, command] : cases) EXPECT_EQ(find_script_command(word), command) << word;
}

TEST(ScriptCommands, Phases) {
  // For each command, the phases 0..7 in which it acts.
  const std::pair<ScriptCommand, const char*> cases[] = {
      {kScriptDelete, "..2....."},   {kScriptText, "0......."},     {kScriptTitle, "0......."},
      {kScriptPath, "0......."},     {kScriptSilent, "01234567"},   {kScriptOverwrite, "01234567"},
      {kScriptSetup, "....4..."},    {kScriptTempMode, ".1.....7"}, {kScriptLicense, "...3...."},
      {kScriptPresetup, ".....5.."}, {kScriptExtSign, "........"},  {kScriptShortcut, "......6."},
      {kScriptSavePath, ".......7"}, {kScriptUnknown, "........"},
  };
  for (const auto& [command, phases] : cases) {
    std::string acts;
    // Builds one character per phase, the digit where the command acts and '.' elsewhere. For
    // example, TempMode acting in phases 1 and 7 gives ".1.....7".
    for (int phase = 0; phase < 8; phase++)
      acts += script_command_acts_in(command, phase) ? static_cast<char>('0' + phase) : '.';
    EXPECT_EQ(acts, phases) << command;
  }
}

TEST(ScriptCommands, TextJoinsWithBreaks) {
  const std::pair<std::vector<const char*>, const char*> cases[] = {
      {{"A"}, "A"},
      {{"A", "B"}, "A<br>B"},
      {{"", "B", ""}, "<br>B<br>"},
      {{"Hello\r\nWorld\r\n", "C"}, "Hello\r\nWorld\r\n<br>C"},
  };
  for (const auto& [texts, joined] : cases) {
    // The text starts as null and append_start_text grows it. The first piece goes in as is, and
    // each later one gets "<br>" in front. Empty pieces still add their break, and line breaks
    // inside a piece are kept.
    char* start_text = nullptr;
    for (const char* text : texts) append_start_text(&start_text, text);
    EXPECT_STREQ(start_text, joined);
    mem_free(start_text);
  }
}

struct SilentCase {
  int start;
  std::vector<const char*> arguments;
  int mode;
};

// Once the mode is 1, from the start or from an earlier command, later commands leave it.
// Otherwise a digit sets that value, and a non-digit or empty argument sets 2. So "2" then "1"
// ends at 1, while "1" then "2" stays 1.
TEST(ScriptCommands, SilentKeepsTheCommandLineSwitch) {
  const SilentCase cases[] = {
      {0, {"1", "2"}, 1}, {0, {"2", "1"}, 1}, {0, {"x"}, 2}, {0, {""}, 2},  {0, {"0"}, 0},
      {0, {"9"}, 9},      {0, {"2", "0"}, 0}, {1, {"0"}, 1}, {1, {"2"}, 1}, {1, {""}, 1},
  };
  for (const SilentCase& c : cases) {
    ProcessState state;
    state.silent_mode = c.start;
    for (const char* argument : c.arguments) apply_silent_command(argument, state);
    EXPECT_EQ(state.silent_mode, c.mode) << c.start << " then " << c.arguments.size() << " commands";
  }
}

// An empty argument, "1", "5" and "12" all turn overwrite on and skip off. "2" turns skip on and
// overwrite off, and "0" clears both. "x" changes neither flag.
TEST(ScriptCommands, OverwriteAnswers) {
  struct {
    bool overwrite, skip;
    const char* argument;
    bool overwrite_after, skip_after;
  } const cases[] = {
      {false, false, "", true, false},  {false, true, "1", true, false},   {true, false, "2", false, true},
      {true, false, "0", false, false}, {false, true, "0", false, false},  {true, false, "5", true, false},
      {false, true, "x", false, true},  {false, false, "12", true, false},
  };
  for (const auto& c : cases) {
    ProcessState state;
    state.overwrite_all = c.overwrite;
    state.skip_all = c.skip;
    apply_overwrite_command(c.argument, state);
    EXPECT_EQ(state.overwrite_all, c.overwrite_after) << c.argument;
    EXPECT_EQ(state.skip_all, c.skip_after) << c.argument;
  }
}

// A ".\" or "./" prefix is dropped and the rest is kept as given. A bare name is joined to the
// program files folder with a backslash unless that folder already ends in a separator, so "/opt"
// gives "/opt\MyApp". Surrounding quotes go. Drive, rooted and UNC paths are kept. With no program
// files folder the name stands alone.
TEST(ScriptPath, Forms) {
  struct {
    const char* argument;
    const char* program_files;
    const char* folder;
  } const cases[] = {
      {".\\Sub", "C:\\Program Files", "Sub"},
      {"./Sub", "C:\\Program Files", "Sub"},
      {"MyApp", "C:\\Program Files", "C:\\Program Files\\MyApp"},
      {"MyApp", "C:\\Program Files\\", "C:\\Program Files\\MyApp"},
      {"MyApp", "/opt", "/opt\\MyApp"},
      {"MyApp", "/opt/", "/opt/MyApp"},
      {"\"My App\"", "C:\\Program Files", "C:\\Program Files\\My App"},
      {"\"D:\\My App\"", "C:\\Program Files", "D:\\My App"},
      {"D:\\x", "C:\\Program Files", "D:\\x"},
      {"\\Apps\\x", "C:\\Program Files", "\\Apps\\x"},
      {"/srv/x", "/opt", "/srv/x"},
      {"\"\\\\server\\share\"", "C:\\Program Files", "\\\\server\\share"},
      {"a\"b", "C:\\Program Files", "C:\\Program Files\\a\"b"},
      {"MyApp", nullptr, "MyApp"},
      {"MyApp", "", "MyApp"},
      {"", "C:\\Program Files", "C:\\Program Files\\"},
  };
  for (const auto& c : cases) {
    char folder[kNameBufferSize];
    resolve_script_path(c.argument, c.program_files, folder);
    EXPECT_STREQ(folder, c.folder) << c.argument;
  }
}

TEST(ScriptPath, LongFolderIsCut) {
  const std::string argument(3000, 'p');
  char folder[kNameBufferSize];
  resolve_script_path(argument.c_str(), "C:\\Program Files", folder);
  // "C:\Program Files\" is 17 characters. With the terminator, 18 bytes go to the prefix, and the
  // rest of the buffer is filled with 'p'.
  EXPECT_EQ(std::string(folder), "C:\\Program Files\\" + std::string(kNameBufferSize - 18, 'p'));
}

TEST(ScriptTempMode, QuestionAndCaption) {
  struct {
    const char* argument;
    bool asked;
    const char* question;
    const char* caption;
  } const cases[] = {
      {"Install now?@Setup", true, "Install now?", "Setup"},
      {"Install now?,Setup", true, "Install now?", "Setup"},
      {"Two\\nlines?@Setup\\n", true, "Two\nlines?", "Setup\\n"},
      {"a@b,c", true, "a@b", "c"},
      {"Just ask?", true, "Just ask?", ""},
      {"\"Yes, go?\",Setup", true, "Yes, go?", "Setup"},
      {"", false, "", ""},
  };
  for (const auto& c : cases) {
    char field1[kScriptLineSize];
    char field2[kScriptLineSize];
    // The first call returns the start of the second field, so field1 and field2 are the first two
    // comma-separated fields.
    split_script_field(split_script_field(c.argument, field1), field2);
    char question[kScriptLineSize];
    char caption[kScriptLineSize];
    // With a comma the fields give the question and caption, and an '@' in the question is kept.
    // Without one, '@' splits them. A quoted field keeps its comma. "\n" becomes a line break in
    // the question only. An empty argument asks nothing.
    EXPECT_EQ(temp_mode_question(c.argument, field1, field2, question, caption), c.asked) << c.argument;
    EXPECT_STREQ(question, c.question) << c.argument;
    EXPECT_STREQ(caption, c.caption) << c.argument;
  }
}

TEST(ScriptShortcut, FolderKinds) {
  const std::pair<const char*, ShortcutFolder> cases[] = {
      {"P", ShortcutFolder::programs},   {"programs", ShortcutFolder::programs},
      {"S", ShortcutFolder::start_menu}, {"s", ShortcutFolder::start_menu},
      {"T", ShortcutFolder::startup},    {"t", ShortcutFolder::startup},
      {"D", ShortcutFolder::desktop},    {"x", ShortcutFolder::desktop},
      {"", ShortcutFolder::desktop},
  };
  // Upper and lower case give the same folder. Any other kind, empty included, gives the desktop.
  for (const auto& [kind, folder] : cases) EXPECT_EQ(shortcut_folder(kind), folder) << kind;
}

// Stands in for the file system: split_shortcut_target asks it whether a candidate target exists.
const std::set<std::string>& existing_names() {
  static const std::set<std::string> names = {"prog.exe", "C:\\My App\\run.exe", "C:\\My App", "tool", "a",
                                              "a b"};
  return names;
}
bool name_exists(const char* name) { return existing_names().count(name) != 0; }

// A quoted target loses its quotes, and what follows the closing quote is kept with its space;
// without a closing quote the whole rest is the target. Unquoted, the target is the rightmost
// prefix ending before a space or '/' that exists, and the spaces after it are dropped. With no
// such prefix, the whole field is the target.
TEST(ScriptShortcut, TargetAndArguments) {
  struct {
    const char* field;
    const char* target;
    const char* arguments;
  } const cases[] = {
      {"\"C:\\My App\\run.exe\" -a", "C:\\My App\\run.exe", " -a"},
      {"\"C:\\Other\\x.exe\"", "C:\\Other\\x.exe", ""},
      {"\"unclosed -a", "unclosed -a", ""},
      {"prog.exe", "prog.exe", ""},
      {"C:\\My App\\run.exe   -q x", "C:\\My App\\run.exe", "-q x"},
      {"tool/x /y", "tool", "/x /y"},
      {"a b c", "a b", "c"},  // the rightmost existing prefix wins
      {"missing -a", "missing -a", ""},
      {" prog.exe", " prog.exe", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    char target[kScriptLineSize];
    char arguments[kScriptLineSize];
    split_shortcut_target(c.field, name_exists, target, arguments);
    EXPECT_STREQ(target, c.target) << c.field;
    EXPECT_STREQ(arguments, c.arguments) << c.field;
  }
}

// The link folder always ends in a backslash. An empty name takes the target's last part after '\'
// or ':', so "C:run" gives "run". A name's own folder part is dropped. The extension is added
// unless the name ends in it in any case.
TEST(ScriptShortcut, LinkPaths) {
  struct {
    const char* special_folder;
    const char* subfolder;
    const char* name;
    const char* target;
    const char* link_folder;
    const char* link_path;
  } const cases[] = {
      {"C:\\Start\\Programs", "My Group", "My Program", "prog.exe", "C:\\Start\\Programs\\My Group\\",
       "C:\\Start\\Programs\\My Group\\My Program.lnk"},
      {"C:\\Desktop\\", "", "", "C:\\App\\prog.exe", "C:\\Desktop\\", "C:\\Desktop\\prog.exe.lnk"},
      {"/home/u/Desktop", "", "Run.LNK", "x", "/home/u/Desktop\\", "/home/u/Desktop\\Run.LNK"},
      {"D:", "", "sub/name", "x", "D:\\", "D:\\name.lnk"},
      {"D:\\", "A\\B", "", "C:run", "D:\\A\\B\\", "D:\\A\\B\\run.lnk"},
  };
  for (const auto& c : cases) {
    char link_folder[kNameBufferSize];
    char link_path[kNameBufferSize];
    EXPECT_TRUE(
        shortcut_link_path(c.special_folder, c.subfolder, c.name, c.target, ".lnk", link_folder, link_path));
    EXPECT_STREQ(link_folder, c.link_folder) << c.name;
    EXPECT_STREQ(link_path, c.link_path) << c.name;
  }
}

// The extension is the platform's; a name that ends in it gets no second.
TEST(ScriptShortcut, DesktopEntryExtension) {
  char link_folder[kNameBufferSize];
  char link_path[kNameBufferSize];
  ASSERT_TRUE(shortcut_link_path("/apps", "", "Run", "x", ".desktop", link_folder, link_path));
  EXPECT_STREQ(link_path, "/apps\\Run.desktop");
  ASSERT_TRUE(shortcut_link_path("/apps", "", "Run.Desktop", "x", ".desktop", link_folder, link_path));
  EXPECT_STREQ(link_path, "/apps\\Run.Desktop");
}

// Subfolder and name come from the archive: none of them may lead out of
// the special folder.
TEST(ScriptShortcut, LinkOutsideTheSpecialFolderIsRefused) {
  // Refused: any subfolder with a ".." part, even "a\.." which ends back at the special folder.
  // Also refused are rooted or drive subfolders and the name "..". Each refusal leaves link_path
  // empty.
  const std::pair<const char*, const char*> cases[] = {
      {"..", "x"},   {"a\\..\\..", "x"}, {"\\Windows", "x"}, {"C:\\x", "x"},
      {"/etc", "x"}, {"", ".."},         {"a/../..", "x"},   {"a\\..", "x"},
  };
  for (const auto& [subfolder, name] : cases) {
    char link_folder[kNameBufferSize];
    char link_path[kNameBufferSize];
    EXPECT_FALSE(shortcut_link_path("C:\\Desktop", subfolder, name, "t", ".lnk", link_folder, link_path))
        << subfolder << " " << name;
    EXPECT_STREQ(link_path, "");
  }
}

TEST(ScriptShortcut, LinkPathThatDoesNotFitIsRefused) {
  // The name plus "C:\Desktop\" and ".lnk" needs more than kNameBufferSize bytes. The call fails
  // and both outputs are left empty.
  const std::string name(kNameBufferSize - 8, 'n');
  char link_folder[kNameBufferSize];
  char link_path[kNameBufferSize];
  EXPECT_FALSE(shortcut_link_path("C:\\Desktop", "", name.c_str(), "x", ".lnk", link_folder, link_path));
  EXPECT_STREQ(link_path, "");
  EXPECT_STREQ(link_folder, "");
}

// A Shortcut line as the script holds it, through the reader, the fields and
// the rules in turn.
TEST(ScriptShortcut, LineFromTheScript) {
  char word[kScriptLineSize];
  char argument[kScriptLineSize];
  bool has_argument = false;
  // The line is split at '=' into word and argument, and the CRLF goes, so the last field is "My
  // Program". A sixth field is read past the end and comes back empty.
  read_script_line("Shortcut=P,prog.exe,My Group,Runs it,My Program\r\n", word, argument, &has_argument);
  ASSERT_EQ(find_script_command(word), kScriptShortcut);
  char fields[6][kScriptLineSize];
  const char* p = argument;
  for (auto& field : fields) p = split_script_field(p, field);
  EXPECT_EQ(shortcut_folder(fields[0]), ShortcutFolder::programs);
  char target[kScriptLineSize];
  char arguments[kScriptLineSize];
  split_shortcut_target(fields[1], name_exists, target, arguments);
  EXPECT_STREQ(target, "prog.exe");
  EXPECT_STREQ(arguments, "");
  EXPECT_STREQ(fields[3], "Runs it");
  EXPECT_STREQ(fields[5], "");
  char link_folder[kNameBufferSize];
  char link_path[kNameBufferSize];
  ASSERT_TRUE(shortcut_link_path("C:\\Start\\Programs", fields[2], fields[4], target, ".lnk", link_folder,
                                 link_path));
  EXPECT_STREQ(link_path, "C:\\Start\\Programs\\My Group\\My Program.lnk");
}

}  // namespace

namespace {

using ScriptDoubleByte = HandMadeDoubleByteCodePage;

TEST_F(ScriptDoubleByte, TrailBytesAreNeitherSeparatorsNorEscapes) {
  char question[kScriptLineSize];
  char caption[kScriptLineSize];
  // In the fixture's code page the byte after "\x81" is a trail byte. So the first '@' belongs to
  // the question and only the second one splits.
  EXPECT_TRUE(temp_mode_question("\x81@?@Setup", "", "", question, caption));
  EXPECT_STREQ(question, "\x81@?");
  EXPECT_STREQ(caption, "Setup");

  // The backslash after "\x81" is a trail byte and stays as is. Only the second "\n" becomes a
  // line break.
  std::string text = "\x81\\n\\n";
  unescape_message_text(text.data());
  EXPECT_STREQ(text.c_str(), "\x81\\n\n");
}

}  // namespace
