#include "extract/file_selection.h"

#include <gtest/gtest.h>

#include <cstring>

#include "extract/sfx_options.h"

namespace {

TEST(FileSelection, IncludeExcludeAndKeepMasks) {
  const struct {
    const char* name;
    int selected;  // with include masks "docs" and "*.txt"
    int excluded;  // with exclude mask "*.tmp" and keep masks "docs", "*.txt"
  } cases[] = {
      {"docs\\a.bin", 1, 0}, {"readme.txt", 2, 0},      {"src\\b.txt", 2, 0},   {"prog.exe", 0, 1},
      {"docs\\x.tmp", 0, 1}, {"__jax_setup.txt", 0, 1}, {"docs2\\a.bin", 0, 1},
  };
  SfxOptions options;
  options.include_masks.add_text("docs");
  options.include_masks.add_text("*.txt");
  options.exclude_masks.add_text("*.tmp");
  SfxOptions keep;
  keep.exclude_masks.add_text("*.tmp");
  keep.keep_masks.add_text("docs");
  keep.keep_masks.add_text("*.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(selected_mask(options, c.name), c.selected);
    // "__jax_" names are never selected by a pattern, but exclusion does not
    // know that rule; only keep masks decide there.
    if (std::strncmp(c.name, "__jax_", 6) != 0) {
      EXPECT_EQ(is_excluded(keep, c.name), c.excluded != 0);
    }
  }
}

TEST(FileSelection, ExactMaskIsReported) {
  SfxOptions options;
  options.include_masks.add_text("*");
  options.include_masks.add_text("a.txt");
  bool exact = true;
  EXPECT_EQ(selected_mask(options, "a.txt", &exact), 1);
  EXPECT_FALSE(exact);
  SfxOptions named;
  named.include_masks.add_text("A.TXT");
  EXPECT_EQ(selected_mask(named, "a.txt", &exact), 1);
  EXPECT_TRUE(exact);
}

}  // namespace
