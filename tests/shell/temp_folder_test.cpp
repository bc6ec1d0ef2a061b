#include "shell/temp_folder.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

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

// Only the folder this run made goes, and only while the run stands in it:
// not a folder of a similar name the user stands in (declining the license
// or Ctrl-C ends such a run too), nor one put under the name of the run's
// own folder.
TEST_F(TempModeFolder, RemovesOnlyItsOwnFolder) {
  fs::create_directory(root_.path() + "/elsewhere");
  enum class Standing { in_own, in_other, in_replaced };
  struct Case {
    const char* name;
    fs::path other;  // the folder stood in, when it is not the run's own
    Standing standing;
    bool declined;
    bool removed;  // the folder stood in
  };
  const Case cases[] = {
      {"own folder", {}, Standing::in_own, false, true},
      {"declined", {}, Standing::in_own, true, false},  // the user said No to temporary mode
      {"user folder of that kind", temp_ / "JaxSFX_mywork", Standing::in_other, false, false},
      {"user folder, other case", temp_ / "jaxsfx7", Standing::in_other, false, false},
      {"other name", temp_ / "Setup0", Standing::in_other, false, false},
      // A destination typed over with such a name, outside the temporary
      // folder.
      {"typed destination", fs::path(root_.path()) / "elsewhere" / "JaxSFX0", Standing::in_other, false,
       false},
      {"another folder at the run's name", {}, Standing::in_replaced, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char made[kNameBufferSize];
    prepare_temp_folder(made);
    ASSERT_TRUE(fs::is_directory(made));
    fs::path folder = c.standing == Standing::in_other ? c.other : fs::path(made);
    if (c.standing == Standing::in_replaced) {
      fs::rename(made, temp_ / "moved away");
      fs::create_directory(made);
    }
    fs::create_directories(folder / "sub");
    write_text_file(folder / "sub" / "file.txt", "data");
    write_text_file(folder / "setup.exe", "program");
    process_state().temp_mode_declined = c.declined;
    {
      ScopedCurrentFolder inside(folder);
      remove_temp_folder();
      if (c.removed) {
        EXPECT_EQ(fs::current_path(), folder.parent_path());
      }
    }
    EXPECT_EQ(fs::exists(folder), !c.removed);
    if (!c.removed) {
      EXPECT_EQ(read_text_file(folder / "sub" / "file.txt"), "data");
    }
    // The run's own folder, unused and empty, goes all the same.
    if (c.standing == Standing::in_other) {
      EXPECT_FALSE(fs::exists(made));
    }
    process_state().temp_mode_declined = false;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::remove_all(temp_ / "moved away", ignored);
  }
}

#ifndef _WIN32
// Only the owner can enter the folder, whatever the umask.
TEST_F(TempModeFolder, OnlyItsOwnerCanEnterIt) {
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0277}}) {
    const mode_t saved = umask(mask);
    char name[kNameBufferSize];
    prepare_temp_folder(name);
    umask(saved);
    ASSERT_TRUE(fs::is_directory(name)) << mask;
    struct stat st;
    ASSERT_EQ(stat(name, &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u) << std::oct << mask;
  }
}
#endif

#ifndef _WIN32
TEST_F(TempModeFolder, RemovalNeverFollowsLinks) {
  const fs::path outside = fs::path(root_.path()) / "outside";
  fs::create_directories(outside / "inner");
  write_text_file(outside / "keep.txt", "kept");
  write_text_file(outside / "inner" / "keep.txt", "kept");
  char made[kNameBufferSize];
  prepare_temp_folder(made);
  const fs::path folder = made;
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
