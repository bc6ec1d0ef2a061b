/*
 * Tests wildcard_match against fixed rules, against a plain recursive search on random masks and
 * names, and against a mask built to make backtracking explode. It then tests mask_matches, which
 * selects archive names by folder and name masks and hides the module's own "__jax_" files, and
 * list_matches, which compares a TextList of masks with unsafe prefixes stripped. The fixed cases
 * share MatchCase with the selection tests.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "runtime/mask_match.h"
#include "runtime/name_compare.h"
#include "runtime/wildcard_match.h"
#include "platform/text.h"
#include "runtime/text_list.h"

namespace {

struct MatchCase {
  const char* mask;
  const char* name;
  bool matches;
};

// Matching ignores case; "*." takes names with no dot or only a trailing one, "*.*" takes any
// name, and a trailing mask dot may match the end of the name.
TEST(WildcardMatch, Rules) {
  const MatchCase cases[] = {
      {"*.txt", "a.b.txt", true},  // through the general search
      {"*.txt", "a.TXT", true},
      {"*.txt", "a.txtx", false},
      {"*.", "readme", true},
      {"*.", "readme.", true},
      {"*.", "a.b", false},
      {"*.*", "readme", true},
      {"*.*", "", true},
      {"a?c", "ac", false},
      {"a?c", "abc", true},
      {"*", "", true},
      {"**", "", false},  // a star before more mask needs a name character
      {"abc.*", "abc", true},
      {"abc.", "abc", true},
      {"abc.", "abcd", false},
      {"A*Z", "abcz", true},
      {"*b", "ab", true},
      {"*b", "abc", false},
      {"*a*a*b", "xaxab", true},
      {"dir\\*.c", "DIR\\x.c", true},  // separators are ordinary characters
      {"*.c", "dir\\x.c", true},
      {"*.tx?", "a.b.txt", true},
      {"", "", true},
      {"", "a", false},
      {"a", "", false},
  };
  for (const MatchCase& c : cases)
    EXPECT_EQ(wildcard_match(c.mask, c.name), c.matches) << c.mask << " vs " << c.name;
}

// The rules written out as a plain backtracking search, step for step.
bool reference_match(const char* mask, const char* name) {
  for (;;) {
    char raw = *mask++;
    // Both sides are uppercased before comparing, which makes the match case-blind; m and n are
    // worked out before the end checks, so the terminator gets uppercased too.
    char m = static_cast<char>(platform::char_upper(static_cast<uint8_t>(raw)));
    char n = static_cast<char>(platform::char_upper(static_cast<uint8_t>(*name)));
    if (raw == 0) return *name == 0;
    if (raw == '?') {
      if (*name == 0) return false;
      name++;
      continue;
    }
    if (raw == '*') {
      char c = *mask;
      // A trailing star takes the rest of the name, even when it is empty.
      if (c == 0) return true;
      if (c == '.') {
        // "*.*" at the end takes anything; "*." at the end takes names whose first dot is missing
        // or is their last character.
        if (mask[1] == '*' && mask[2] == 0) return true;
        const char* dot = std::strchr(name, '.');
        if (mask[1] == 0) return dot == nullptr || dot[1] == 0;
        // When the mask after the dot has no wildcards and the name has exactly one dot, the
        // extensions are compared directly instead of searching.
        if (dot != nullptr && std::strpbrk(mask, "*?") == nullptr && std::strchr(dot + 1, '.') == nullptr)
          return compare_nocase(mask + 1, dot + 1) == 0;
      }
      // The star tries each position up to the last character but not the end, so a star followed
      // by more mask needs a name character, as "**" against "" shows.
      for (; *name != 0; name++)
        if (reference_match(mask, name)) return true;
      return false;
    }
    if (m == n) {
      name++;
      continue;
    }
    // A mask dot facing the end of the name is skipped, so "abc." matches "abc".
    if (raw == '.' && *name == 0) return reference_match(mask, name);
    return false;
  }
}

TEST(WildcardMatch, SameResultsAsThePlainSearch) {
  // The fixed seed gives the same 50,000 pairs each run; 'a' and 'A' in the name alphabet test
  // case folding.
  std::mt19937 random(12345);
  const char mask_alphabet[] = "ab.*?";
  const char name_alphabet[] = "aAb.";
  for (int i = 0; i < 50000; i++) {
    std::string mask, name;
    // Masks and names run from 0 to 8 characters.
    int mask_length = static_cast<int>(random() % 9);
    int name_length = static_cast<int>(random() % 9);
    for (int k = 0; k < mask_length; k++) mask += mask_alphabet[random() % 5];
    for (int k = 0; k < name_length; k++) name += name_alphabet[random() % 4];
    ASSERT_EQ(wildcard_match(mask.c_str(), name.c_str()), reference_match(mask.c_str(), name.c_str()))
        << mask << " vs " << name;
  }
}

TEST(WildcardMatch, ManyStarsStayCheap) {
  // A plain backtracking search would need longer than the universe lasts.
  std::string mask;
  while (mask.size() < 1020) mask += "*a";
  // The loop adds 510 "*a" pairs, 1020 characters, then "*b", so the name of 1023 'a's can never
  // match.
  mask += "*b";
  std::string name(1023, 'a');
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(wildcard_match(mask.c_str(), name.c_str()));
  name.back() = 'b';
  EXPECT_TRUE(wildcard_match("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", name.c_str()));
  EXPECT_FALSE(wildcard_match("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*c", name.c_str()));
  // The five-second bound covers all three calls together.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(MaskMatches, Selection) {
  const MatchCase cases[] = {
      {"*", "a.txt", true},
      {"*", "docs\\sub\\a.txt", true},
      {"*", "__jax_x", false},  // the module's own files, in any case
      {"*", "__JAX_y.dat", false},
      {"*", "docs\\__Jax_z", false},
      {"*", "_jax_z", true},
      {"docs", "docs\\a.txt", true},  // a folder selects its contents
      {"docs", "docs/b\\c.txt", true},
      {"DOCS", "docs\\a.txt", true},
      {"docs", "docs2\\a.txt", false},
      {"docs", "docs", true},
      {"docs\\", "docs\\a.txt", true},  // the mask is the name's folder part
      {"docs\\*.txt", "docs\\a.txt", true},
      {"docs\\*.txt", "docs\\sub\\b.txt", true},  // and below
      {"docs\\*.txt", "other\\a.txt", false},
      {"docs\\*.txt", "docs\\a.doc", false},
      {"docs\\*.txt", "a.txt", false},
      {"docs\\a.txt", "docs\\a.txt", true},
      {"docs\\a.txt", "docs\\sub\\a.txt", false},  // no wildcards: same folder only
      {"a.txt", "sub\\a.txt", false},
      {"*.txt", "sub\\a.txt", true},
      {"d*\\a.txt", "docs\\a.txt", true},  // wildcards in the folder: one whole match
      {"d*\\a.txt", "x\\a.txt", false},
      {"d*\\*", "docs\\__jax_x", true},
  };
  for (const MatchCase& c : cases)
    EXPECT_EQ(mask_matches(c.mask, c.name), c.matches) << c.mask << " vs " << c.name;
}

TEST(MaskMatches, ListComparesWithoutUnsafePrefixes) {
  // list_matches strips unsafe prefixes from the masks and from the name, so "C:\\docs" selects
  // "\\\\srv\\share\\docs\\x".
  TextList masks;
  masks.add_text("C:\\docs");
  masks.add_text("..\\*.txt", u"..\\*.txt");
  EXPECT_TRUE(list_matches(masks, "docs\\a.bin"));
  EXPECT_TRUE(list_matches(masks, "..\\..\\readme.txt"));
  EXPECT_TRUE(list_matches(masks, "\\\\srv\\share\\docs\\x"));
  EXPECT_FALSE(list_matches(masks, "other\\a.bin"));

  TextList empty;
  // An empty list selects nothing.
  EXPECT_FALSE(list_matches(empty, "a.txt"));
}

}  // namespace
