#include "shell/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "runtime/name_parts.h"
#include "shell/process_state.h"
#include "tests/shell/action_fixtures.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The system's folder for temporary files points into a test folder.
class TempModeFolder : public testing::Test {
 protected:
  void TearDown() override { process_state().temp_mode_declined = false; }

  TempFolder root_;
  fs::path temp_ = fs::path(root_.path()) / "temp";
  bool made_ = fs::create_directory(temp_);
#ifdef _WIN32
  ScopedEnvironment tmp_{"TMP", temp_.string().c_str()};
  ScopedEnvironment temp_variable_{"TEMP", temp_.string().c_str()};
#else
  ScopedEnvironment tmp_{"TMPDIR", temp_.string().c_str()};
#endif
};

TEST_F(TempModeFolder, MakesTheFirstFreeNumber) {
  char name[kNameBufferSize];
  prepare_temp_folder(name);
  EXPECT_EQ(fs::path(name), temp_ / "JaxSFX0");
  EXPECT_TRUE(fs::is_directory(name));
  // A file of a name is passed over too; on Linux also a link of a name,
  // even one that leads nowhere.
  write_text_file(temp_ / "JaxSFX1", "");
#ifndef _WIN32
  fs::create_symlink(temp_ / "nowhere", temp_ / "JaxSFX2");
  const char* next = "JaxSFX3";
#else
  const char* next = "JaxSFX2";
#endif
  write_text_file(temp_ / "JaxSFX0" / "in use", "");
  prepare_temp_folder(name);
  EXPECT_EQ(fs::path(name), temp_ / next);
  EXPECT_TRUE(fs::is_directory(name) && !fs::is_symlink(name));
  EXPECT_FALSE(fs::exists(temp_ / "nowhere"));
}

// A folder made for a run that did not use it goes, unless something is in
// it.
TEST_F(TempModeFolder, AnUnusedFolderGoesWhenEmpty) {
  struct Case {
    bool declined;
    bool filled;
    bool removed;
  };
  const Case cases[] = {{true, false, true}, {false, false, true}, {true, true, false}};
  for (const Case& c : cases) {
    char name[kNameBufferSize];
    prepare_temp_folder(name);
    if (c.filled) write_text_file(fs::path(name) / "file.txt", "data");
    process_state().temp_mode_declined = c.declined;
    // The run ends elsewhere: declined, or another destination was typed.
    remove_temp_folder();
    EXPECT_EQ(fs::exists(name), !c.removed) << name;
  }
}

TEST_F(TempModeFolder, RemovesOnlyItsOwnFolder) {
  fs::create_directory(root_.path() + "/elsewhere");
  struct Case {
    fs::path folder;
    bool declined;
    bool removed;
  };
  const Case cases[] = {
      {temp_ / "JaxSFX0", false, true},
      {temp_ / "jaxsfx7", false, true},
      {temp_ / "JaxSFX3", true, false},  // the user said No to temporary mode
      {temp_ / "Setup0", false, false},
      {temp_ / "JaxSF", false, false},
      // A destination typed over with such a name, outside the temporary
      // folder.
      {fs::path(root_.path()) / "elsewhere" / "JaxSFX0", false, false},
  };
  for (const Case& c : cases) {
    fs::create_directories(c.folder / "sub");
    write_text_file(c.folder / "sub" / "file.txt", "data");
    write_text_file(c.folder / "setup.exe", "program");
    process_state().temp_mode_declined = c.declined;
    {
      ScopedCurrentFolder inside(c.folder);
      remove_temp_folder();
      if (c.removed) {
        EXPECT_EQ(fs::current_path(), c.folder.parent_path()) << c.folder;
      }
    }
    EXPECT_EQ(fs::exists(c.folder), !c.removed) << c.folder;
    if (!c.removed) {
      EXPECT_EQ(read_text_file(c.folder / "sub" / "file.txt"), "data") << c.folder;
    }
  }
}

#ifndef _WIN32
TEST_F(TempModeFolder, RemovalNeverFollowsLinks) {
  const fs::path outside = fs::path(root_.path()) / "outside";
  fs::create_directories(outside / "inner");
  write_text_file(outside / "keep.txt", "kept");
  write_text_file(outside / "inner" / "keep.txt", "kept");
  const fs::path folder = temp_ / "JaxSFX0";
  fs::create_directories(folder / "sub");
  fs::create_directory_symlink(outside, folder / "folder-link");
  fs::create_directory_symlink(outside / "inner", folder / "sub" / "inner-link");
  fs::create_symlink(outside / "keep.txt", folder / "file-link");
  {
    ScopedCurrentFolder inside(folder);
    remove_temp_folder();
  }
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
  EXPECT_EQ(read_text_file(outside / "keep.txt"), "kept");
  EXPECT_EQ(read_text_file(outside / "inner" / "keep.txt"), "kept");
}
#endif

}  // namespace
