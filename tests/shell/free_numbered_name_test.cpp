#include "shell/free_numbered_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "runtime/name_parts.h"
#include "tests/shell/action_fixtures.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

TEST(FreeNumberedName, TakesTheFirstNumberNothingHas) {
  TempFolder folder;
  ScopedCurrentFolder inside(folder.path());
  struct Case {
    const char* existing;
    const char* prefix;
    const char* suffix;
    const char* name;
  };
  // Each case adds its existing name to those before.
  const Case cases[] = {
      {nullptr, "a.txt.", ".tmp", "a.txt.0.tmp"},
      {"a.txt.0.tmp", "a.txt.", ".tmp", "a.txt.1.tmp"},
      {"a.txt.1.tmp", "a.txt.", ".tmp", "a.txt.2.tmp"},
      {"JaxSFX", "JaxSFX", "", "JaxSFX0"},
  };
  for (const Case& c : cases) {
    if (c.existing) write_text_file(c.existing, "");
    char name[kNameBufferSize];
    ASSERT_TRUE(free_numbered_name(c.prefix, c.suffix, name, sizeof(name))) << c.name;
    EXPECT_STREQ(name, c.name);
  }
  // A name that does not fit its buffer is none: with the number and
  // ".tmp", one character too many.
  const std::string long_prefix(kNameBufferSize - 5, 'x');
  char name[kNameBufferSize];
  EXPECT_FALSE(free_numbered_name(long_prefix.c_str(), ".tmp", name, sizeof(name)));
  EXPECT_STREQ(name, "");
  EXPECT_TRUE(free_numbered_name(long_prefix.c_str() + 1, ".tmp", name, sizeof(name)));
}

}  // namespace
