/*
 * Checks the shortcut code on both platforms. Elsewhere than Windows, special_folder_path is
 * compared with the XDG variables and HOME set for each row. create_shortcut's desktop entry is
 * compared byte for byte, and a symbolic link at the entry's name must be replaced, not written
 * through. On Windows, every shortcut folder must name an existing directory, and a saved shell
 * link is read back through the system's link object and compared field by field.
 */
#include "shell/shortcut_link.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/shell_links.h"
#include "runtime/name_parts.h"
#include "tests/shell/action_fixtures.h"
#include "tests/support/temp_folder.h"

#ifdef _WIN32
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#endif

namespace fs = std::filesystem;

namespace {

#ifndef _WIN32
// The folders of the desktop entries, from the XDG variables or the home.
TEST(ShortcutFolders, FollowTheDesktopVariables) {
  // One row: the four variables to set (a null one falls back, per the expected paths), the folder
  // asked for and the exact path expected.
  struct Case {
    const char* desktop;
    const char* data;
    const char* config;
    const char* home;
    ShortcutFolder folder;
    const char* path;
  };
  // The trailing slash of "/x/data/" does not double in the result, programs and start_menu share
  // one folder, and with neither the variables nor HOME the path is empty.
  const Case cases[] = {
      {"/x/Desk", "/x/data", "/x/config", "/home/u", ShortcutFolder::desktop, "/x/Desk"},
      {"/x/Desk", "/x/data", "/x/config", "/home/u", ShortcutFolder::programs, "/x/data/applications"},
      {"/x/Desk", "/x/data/", "/x/config", "/home/u", ShortcutFolder::start_menu, "/x/data/applications"},
      {"/x/Desk", "/x/data", "/x/config", "/home/u", ShortcutFolder::startup, "/x/config/autostart"},
      {nullptr, nullptr, nullptr, "/home/u", ShortcutFolder::desktop, "/home/u/Desktop"},
      {nullptr, nullptr, nullptr, "/home/u", ShortcutFolder::programs, "/home/u/.local/share/applications"},
      {nullptr, nullptr, nullptr, "/home/u", ShortcutFolder::startup, "/home/u/.config/autostart"},
      // A relative variable is not used.
      {"Desk", "data", "config", "/home/u", ShortcutFolder::startup, "/home/u/.config/autostart"},
      {nullptr, nullptr, nullptr, nullptr, ShortcutFolder::desktop, ""},
  };
  // The variables are scoped to one iteration, so no row inherits the previous row's environment.
  for (const Case& c : cases) {
    ScopedEnvironment desktop("XDG_DESKTOP_DIR", c.desktop), data("XDG_DATA_HOME", c.data),
        config("XDG_CONFIG_HOME", c.config), home("HOME", c.home);
    char path[kNameBufferSize];
    special_folder_path(c.folder, path);
    EXPECT_STREQ(path, c.path) << static_cast<int>(c.folder) << " " << (c.home ? c.home : "(no home)");
  }
}

TEST(ShortcutLink, WritesADesktopEntry) {
  TempFolder folder;
  EXPECT_STREQ(platform::kShortcutExtension, ".desktop");
  struct Case {
    const char* target;
    const char* description;
    const char* arguments;
    const char* icon;
    const char* entry;
  };
  // Traced from the second row: 100% becomes "100%%" and each $ or backquote gains an escaped
  // backslash. Path= is the target's folder, and Comment= and Icon= are left out when their
  // argument is null. In the third row each line break becomes a blank ("\r\n" gives two). Path
  // comes from the blanked target, so "/opt/app/run Exec=/bin/evil" yields "/opt/app/run
  // Exec=/bin".
  const Case cases[] = {
      {"/opt/My App/run", "Runs it", nullptr, nullptr,
       "[Desktop Entry]\nType=Application\nVersion=1.0\nName=My Program\nComment=Runs it\n"
       "Exec=\"/opt/My App/run\"\nPath=/opt/My App\nTerminal=false\n"},
      // Arguments split at blanks, quotes keeping blanks; characters special
      // to Exec escaped, percent signs doubled.
      {"/opt/app/run", nullptr, "-a \"b c\" 100% $HOME `x` back\\slash", "/opt/app/icon.png",
       "[Desktop Entry]\nType=Application\nVersion=1.0\nName=My Program\n"
       "Exec=\"/opt/app/run\" \"-a\" \"b c\" \"100%%\" \"\\\\$HOME\" \"\\\\`x\\\\`\" \"back\\\\\\\\slash\"\n"
       "Path=/opt/app\nIcon=/opt/app/icon.png\nTerminal=false\n"},
      // Nothing from the archive starts a line of its own.
      {"/opt/app/run\nExec=/bin/evil", "one\ntwo\r\nIcon=x", "x\ny", nullptr,
       "[Desktop Entry]\nType=Application\nVersion=1.0\nName=My Program\nComment=one two  Icon=x\n"
       "Exec=\"/opt/app/run Exec=/bin/evil\" \"x y\"\nPath=/opt/app/run Exec=/bin\nTerminal=false\n"},
  };
  // Name= in every expected entry is this file name without its extension.
  const std::string link = folder.path() + "/My Program.desktop";
  for (const Case& c : cases) {
    // All rows write to the same link, so the exact match also shows that each write replaces the
    // whole earlier entry.
    ASSERT_TRUE(create_shortcut(c.target, link.c_str(), c.description, c.arguments, c.icon)) << c.target;
    EXPECT_EQ(read_text_file(link), c.entry) << c.target;
  }
}

TEST(ShortcutLink, ReplacesALinkAtItsNameInsteadOfWritingThroughIt) {
  TempFolder folder;
  const fs::path victim = fs::path(folder.path()) / "victim.txt";
  write_text_file(victim, "untouched");
  const fs::path link = fs::path(folder.path()) / "App.desktop";
  // The link points at a file outside the entry's purpose; writing through it would change
  // victim.txt.
  fs::create_symlink(victim, link);
  ASSERT_TRUE(create_shortcut("/opt/app/run", link.string().c_str(), nullptr, nullptr, nullptr));
  EXPECT_EQ(read_text_file(victim), "untouched");
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_NE(read_text_file(link).find("Exec=\"/opt/app/run\""), std::string::npos);
}
#else
// On Windows the extension is .lnk and the system supplies the folders; only existence is checked,
// since their paths differ per machine.
TEST(ShortcutFolders, TheSystemNamesThem) {
  EXPECT_STREQ(platform::kShortcutExtension, ".lnk");
  for (ShortcutFolder folder : {ShortcutFolder::desktop, ShortcutFolder::programs, ShortcutFolder::start_menu,
                                ShortcutFolder::startup}) {
    char path[kNameBufferSize];
    special_folder_path(folder, path);
    EXPECT_TRUE(path[0] != 0 && fs::is_directory(path)) << static_cast<int>(folder) << " " << path;
  }
}

// The link read back through the system's shell link object.
struct LinkContents {
  std::string path, arguments, description, working_folder, icon;
};

// If creating the object, getting IPersistFile or loading fails, the fields stay empty, so the
// comparisons in the caller fail rather than crash.
LinkContents read_link(const std::string& link_path) {
  LinkContents contents;
  // COM is set up here and undone before returning, whatever the result, so the helper leaves no
  // state behind.
  OleInitialize(nullptr);
  IShellLinkA* link = nullptr;
  if (CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                       reinterpret_cast<void**>(&link)) == S_OK) {
    IPersistFile* file = nullptr;
    if (link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)) == S_OK) {
      WCHAR wide[MAX_PATH];
      // Converted with the ANSI code page, matching the narrow IShellLinkA getters used below.
      MultiByteToWideChar(CP_ACP, 0, link_path.c_str(), -1, wide, MAX_PATH);
      if (file->Load(wide, STGM_READ) == S_OK) {
        char text[MAX_PATH] = {};
        int icon_index = 0;
        // SLGP_RAWPATH asks for the path as stored, without expanding environment strings, so it
        // can equal the target exactly; the one buffer is overwritten by each getter in turn.
        link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH);
        contents.path = text;
        link->GetArguments(text, MAX_PATH);
        contents.arguments = text;
        link->GetDescription(text, MAX_PATH);
        contents.description = text;
        link->GetWorkingDirectory(text, MAX_PATH);
        contents.working_folder = text;
        link->GetIconLocation(text, MAX_PATH, &icon_index);
        contents.icon = text;
      }
      file->Release();
    }
    link->Release();
  }
  OleUninitialize();
  return contents;
}

TEST(ShortcutLink, SavesAShellLinkInTheProgramsFolder) {
  TempFolder folder;
  const std::string target = folder.file("prog.exe");
  write_text_file(target, "program");
  char programs[kNameBufferSize];
  special_folder_path(ShortcutFolder::programs, programs);
  // The process id in the group name keeps concurrent runs from sharing, and removing, each
  // other's folder.
  const fs::path group = fs::path(programs) / ("Korvane test " + std::to_string(GetCurrentProcessId()));
  fs::create_directories(group);
  const std::string link = (group / "My Program.lnk").string();
  const bool saved = create_shortcut(target.c_str(), link.c_str(), "Runs it", "/a \"b c\"", target.c_str());
  notify_folder_changed(group.string().c_str());
  const LinkContents contents = read_link(link);
  // Removal errors go into the error code instead of throwing, so cleanup cannot end the test
  // early.
  std::error_code ignored;
  fs::remove_all(group, ignored);
  // The assertions come after cleanup, so a failure leaves no test group in the user's Programs
  // folder.
  ASSERT_TRUE(saved);
  EXPECT_EQ(contents.path, target);
  EXPECT_EQ(contents.arguments, "/a \"b c\"");
  EXPECT_EQ(contents.description, "Runs it");
  // The working folder is expected to be the folder of the target, not the link's group.
  EXPECT_EQ(contents.working_folder, folder.path());
  EXPECT_EQ(contents.icon, target);
}
#endif

}  // namespace
