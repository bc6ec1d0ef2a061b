/*
 * Checks the saved-folder store. saved_path_value_name turns a default install path into a value
 * name. save_chosen_path stores the chosen folder under that name, but only while process_state()
 * has save_path set and a non-empty default_path. load_saved_path replaces a buffer holding a
 * default path with the stored folder and otherwise leaves it. On Windows the store is the
 * registry under the current user; elsewhere it is a settings file below XDG_CONFIG_HOME.
 */
#include "shell/saved_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/saved_settings.h"
#include "runtime/name_parts.h"
#include "shell/process_state.h"
#include "tests/shell/action_fixtures.h"
#include "tests/support/temp_folder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

TEST(SavedPath, ValueNameTurnsSeparatorsAndColonsIntoPercents) {
  // Each backslash, slash or colon becomes '%'. So "C:\" gives "%%", while spaces and other
  // characters stay.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Program Files\\MyApp", "C%%Program Files%MyApp"},
      {"/opt/my app", "%opt%my app"},
      {"plain", "plain"},
      {"", ""},
  };
  for (const auto& [path, name] : cases) {
    char out[kNameBufferSize];
    saved_path_value_name(path, out);
    EXPECT_STREQ(out, name) << path;
  }
}

// Each test keeps its settings apart: its own settings file on POSIX, its
// own value names under the installer's key on Windows (removed after).
class SavedPathStore : public testing::Test {
 protected:
  // Clears the global state these tests set, then deletes every value this test wrote. The names
  // are recomputed from defaults_.
  void TearDown() override {
    process_state().save_path = false;
    process_state().default_path[0] = 0;
#ifdef _WIN32
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Korvane SFX", 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
      for (const std::string& path : defaults_) {
        char name[kNameBufferSize];
        saved_path_value_name(path.c_str(), name);
        RegDeleteValueA(key, name);
      }
      RegCloseKey(key);
    }
#endif
  }

  // A default path of this test's own.
  std::string default_path(const char* name) {
    // The path is joined with a backslash on every platform. The tests use it only for its value
    // name.
    defaults_.push_back(folder_.path() + "\\" + name);
    return defaults_.back();
  }

  TempFolder folder_;
  std::vector<std::string> defaults_;
#ifndef _WIN32
  // Members are built in declaration order, so folder_ exists before its path is put in
  // XDG_CONFIG_HOME. The settings file therefore lands in this test's folder.
  ScopedEnvironment config_{"XDG_CONFIG_HOME", folder_.path().c_str()};
#endif
};

TEST_F(SavedPathStore, KeepsTheChosenFolderPerDefaultPath) {
  // The '=' in the second name has to be escaped in the settings file.
  const std::string first = default_path("MyApp"), second = default_path("Other=App");
  ProcessState& state = process_state();
  state.save_path = true;
  struct Step {
    const std::string& default_path;
    const char* chosen;
  };
  const Step steps[] = {
      {first, "D:\\Apps\\Mine"},
      {second, "E:\\Other folder\\with = and \\\\ and \\n"},
      {first, "D:\\Apps\\Changed"},  // replaces the first choice
  };
  for (const Step& s : steps) {
    s.default_path.copy(state.default_path, sizeof(state.default_path) - 1);
    // std::string::copy writes no terminator, so one is placed after the copied characters.
    state.default_path[s.default_path.size()] = 0;
    save_chosen_path(s.chosen);
  }
  const std::pair<const std::string&, const char*> loads[] = {
      {first, "D:\\Apps\\Changed"},
      {second, "E:\\Other folder\\with = and \\\\ and \\n"},
  };
  for (const auto& [path, saved] : loads) {
    char buffer[kNameBufferSize] = {};
    path.copy(buffer, sizeof(buffer) - 1);
    load_saved_path(buffer);
    EXPECT_STREQ(buffer, saved) << path;
  }
  char first_name[kNameBufferSize], second_name[kNameBufferSize];
  saved_path_value_name(first.c_str(), first_name);
  saved_path_value_name(second.c_str(), second_name);
#ifndef _WIN32
  // One line for each default path, the replaced one rewritten last; "=",
  // backslashes and line breaks escaped.
  std::string second_key = second_name;
  // Expected file contents: '=' is written as "\e", and each backslash in a value is doubled. The
  // second path's line comes first because the first path's line was rewritten, and rewriting put
  // it at the end.
  second_key.replace(second_key.find('='), 1, "\\e");
  EXPECT_EQ(read_text_file(folder_.path() + "/korvane-sfx/saved-paths.ini"),
            second_key + "=E:\\\\Other folder\\\\with \\e and \\\\\\\\ and \\\\n\n" +
                std::string(first_name) + "=D:\\\\Apps\\\\Changed\n");
#else
  // A string value with its terminator.
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Korvane SFX", 0, KEY_QUERY_VALUE, &key),
            ERROR_SUCCESS);
  char value[kNameBufferSize] = {};
  DWORD type = 0, bytes = sizeof(value);
  EXPECT_EQ(RegQueryValueExA(key, first_name, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // REG_SZ data counts its terminator: 15 characters plus one is 16 bytes.
  EXPECT_EQ(bytes, sizeof("D:\\Apps\\Changed"));
  EXPECT_STREQ(value, "D:\\Apps\\Changed");
#endif
}

TEST_F(SavedPathStore, LeavesThePathWithoutSavePathOrSavedValue) {
  const std::string path = default_path("Nothing saved");
  ProcessState& state = process_state();
  path.copy(state.default_path, sizeof(state.default_path) - 1);
  // Without SavePath nothing is kept.
  state.save_path = false;
  // Ignored because save_path is off. The load that follows finds nothing, so the buffer keeps the
  // default path.
  save_chosen_path("D:\\Elsewhere");
  state.save_path = true;
  char buffer[kNameBufferSize] = {};
  path.copy(buffer, sizeof(buffer) - 1);
  load_saved_path(buffer);
  EXPECT_EQ(std::string(buffer), path);
  // An empty default path keeps nothing either.
  state.default_path[0] = 0;
  // An empty default path makes saving a no-op. Loading an empty buffer leaves it empty.
  save_chosen_path("D:\\Elsewhere");
  char empty[kNameBufferSize] = {};
  load_saved_path(empty);
  EXPECT_STREQ(empty, "");
}

// The installation has made the chosen folder current when it keeps it: a
// folder typed relative to where the installer started is kept as the full
// path of that folder, a full path as it was given.
TEST_F(SavedPathStore, KeepsTheFullPathOfARelativeChoice) {
  const std::string path = default_path("Relative");
  ProcessState& state = process_state();
  path.copy(state.default_path, sizeof(state.default_path) - 1);
  state.default_path[path.size()] = 0;
  state.save_path = true;
  // The current folder is temp/chosen/sub while saving. A relative choice such as "sub", "." or
  // "../sub" is kept as this folder's full path. The full path given for the last case is kept
  // exactly.
  const std::filesystem::path chosen = std::filesystem::path(folder_.path()) / "chosen" / "sub";
  std::filesystem::create_directories(chosen);
  const std::string full = chosen.string();
#ifdef _WIN32
  const char* full_chosen = "D:\\Apps\\Mine";
#else
  const char* full_chosen = "/srv/apps/mine";
#endif
  const std::pair<const char*, std::string> cases[] = {
      {"sub", full},
      {".", full},
      {"../sub", full},
      {full_chosen, full_chosen},
  };
  for (const auto& [typed, kept] : cases) {
    {
      // Scoped so that the earlier current folder is back before the load.
      ScopedCurrentFolder inside(chosen);
      save_chosen_path(typed);
    }
    char buffer[kNameBufferSize] = {};
    path.copy(buffer, sizeof(buffer) - 1);
    load_saved_path(buffer);
    EXPECT_TRUE(std::filesystem::path(buffer).is_absolute()) << typed << ": " << buffer;
    // weakly_canonical on both sides lets the check accept different spellings of the same folder.
    EXPECT_EQ(std::filesystem::weakly_canonical(buffer), std::filesystem::weakly_canonical(kept)) << typed;
  }
}

TEST_F(SavedPathStore, AValueThatDoesNotFitLeavesThePath) {
  const std::string path = default_path("Long");
  char name[kNameBufferSize];
  saved_path_value_name(path.c_str(), name);
  // Stores kNameBufferSize characters, which with a terminator cannot fit a name buffer. The load
  // must then leave the default path in place.
  ASSERT_TRUE(platform::write_saved_setting(name, std::string(kNameBufferSize, 'x').c_str()));
  process_state().save_path = true;
  char buffer[kNameBufferSize] = {};
  path.copy(buffer, sizeof(buffer) - 1);
  load_saved_path(buffer);
  EXPECT_EQ(std::string(buffer), path);
}

}  // namespace
