/*
 * Checks the platform's version and folder queries. On Windows the NT major version is at least 5
 * and is the same on a second call, and the program files folder is a drive path. Elsewhere the
 * version is 0, program files comes from JAXSFX_PROGRAM_FILES or else "/opt", and the temp folder
 * comes from TMPDIR with a slash appended, or "/tmp/" when it is unset or relative.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/system_folders.h"
#include "platform/system_version.h"
#include "runtime/name_parts.h"
#include "tests/shell/action_fixtures.h"

namespace {

TEST(SystemFacts, VersionAndProgramsFolder) {
  char folder[kNameBufferSize];
#ifdef _WIN32
  // Asked once and kept.
  const int version = platform::nt_major_version();
  EXPECT_GE(version, 5);
  EXPECT_EQ(platform::nt_major_version(), version);
  ASSERT_TRUE(platform::program_files_folder(folder, sizeof(folder)));
  // Characters 1 and 2 must be ":\", as after the drive letter in "C:\Program Files".
  EXPECT_EQ(std::string(folder).substr(1, 2), ":\\") << folder;
#else
  EXPECT_EQ(platform::nt_major_version(), 0);
  const std::pair<const char*, const char*> cases[] = {{nullptr, "/opt"}, {"/srv/programs", "/srv/programs"}};
  for (const auto& [variable, expected] : cases) {
    ScopedEnvironment programs("JAXSFX_PROGRAM_FILES", variable);
    ASSERT_TRUE(platform::program_files_folder(folder, sizeof(folder)));
    EXPECT_STREQ(folder, expected);
  }
  const std::pair<const char*, const char*> temp_cases[] = {
      {nullptr, "/tmp/"}, {"/var/tmp", "/var/tmp/"}, {"/var/tmp/", "/var/tmp/"}, {"relative", "/tmp/"}};
  for (const auto& [variable, expected] : temp_cases) {
    ScopedEnvironment tmpdir("TMPDIR", variable);
    ASSERT_TRUE(platform::temp_folder(folder, sizeof(folder)));
    EXPECT_STREQ(folder, expected);
  }
#endif
}

}  // namespace
