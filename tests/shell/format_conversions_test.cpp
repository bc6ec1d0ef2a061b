#include "shell/format_conversions.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatConversions, Table) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"", "", true},
      {"plain text", "anderer Text", true},
      {"Cannot open %s", "%s: kann nicht offnen", true},
      {"100%% of %s", "%s zu 100%%", true},
      {"%s in %s", "%s aus %s", true},
      {"%d files", "%i Dateien", true},  // same argument kind
      {"%x", "%08X", true},              // flags and widths may differ
      {"%.3s", "%-10s", true},
      {"%ld", "%lu", true},
      {"%I64d", "%I64i", true},
      {"%*d", "%*i", true},
      {"Cannot open %s", "Cannot open %s %s", false},  // an extra argument
      {"Cannot open %s", "Cannot open", false},
      {"%s %d", "%d %s", false},  // another order
      {"%s", "%n", false},
      {"%s%n", "%s%n", false},  // never safe, even in both
      {"%d", "%ld", false},     // another argument size
      {"%d", "%*d", false},     // an extra int for the width
      {"%s", "%.*s", false},
      {"%s", "%S", false},
      {"%s", "%1$s", false},
      {"%s", "%s %", false},  // a lone % at the end
      {"%s", "%q", false},
      {"%d", "%f", false},
      {"%c", "%s", false},
      {"%p", "%x", false},
      {"%llllld", "%llllld", false},  // no such length modifier
  };
  for (const auto& c : cases) {
    EXPECT_EQ(same_conversions(c.a, c.b), c.same) << '"' << c.a << "\" / \"" << c.b << '"';
    EXPECT_EQ(same_conversions(c.b, c.a), c.same) << '"' << c.b << "\" / \"" << c.a << '"';
  }
}

}  // namespace
