#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "extract/safe_path.h"

#ifdef _WIN32
#include <filesystem>
#endif

namespace {

std::u16string widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The prefix rule by itself, with the cases archives have always relied on.
TEST(SafePath, StripUnsafePrefix) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\dir\\file", "dir\\file"},
      {"\\\\server\\share\\dir\\file", "dir\\file"},
      {"..\\..\\file", "file"},
      {"a\\..\\..\\b\\file", "b\\file"},
      {"\\\\\\file", "file"},
      {"..", ""},
      {"a..b", "a..b"},
      {"...name", "...name"},
      {".\\name", "name"},
      {"/etc/passwd", "etc/passwd"},
      {"a/..\\b", "b"},           // either separator
      {"C:..\\x", "x"},
      {"\\\\?\\C:\\x", "x"},
      {"a\\..", "a\\.."},         // the end of a path is not its business
      {"dir\\file", "dir\\file"},
  };
  for (const auto& [path, kept] : cases) {
    EXPECT_STREQ(strip_unsafe_prefix(path), kept) << path;
    // The wide form gives the same, ".." included.
    std::u16string wide = widen(path);
    EXPECT_EQ(std::u16string(strip_unsafe_prefix_w(wide.c_str())), widen(kept)) << path;
  }
}

TEST(SafePath, StripIntoBuffer) {
  char path[32] = "C:\\dir\\file";
  EXPECT_EQ(strip_unsafe_prefix(path, path), path);  // moved to the start
  EXPECT_STREQ(path, "dir\\file");

  std::string long_path = "C:\\" + std::string(2000, 'x');
  std::vector<char> out(2048, '#');
  strip_unsafe_prefix(long_path.c_str(), out.data(), out.size());
  EXPECT_EQ(std::strlen(out.data()), 1023u);

  char16_t wide[] = u"..\\x";
  strip_unsafe_prefix_w(wide, wide);
  EXPECT_EQ(std::u16string(wide), u"x");
}

// What any accepted result must be, checked independently of the code under
// test: relative, and no component that Windows or POSIX could read as the
// current or the parent folder (Windows ignores trailing dots and blanks).
void expect_stays_inside(const std::string& path, const std::string& what) {
  ASSERT_FALSE(path.empty()) << what;
  EXPECT_FALSE(path[0] == '\\' || path[0] == '/') << what << " -> " << path;
  EXPECT_FALSE(path.size() >= 2 && path[1] == ':') << what << " -> " << path;
  size_t begin = 0;
  while (begin <= path.size()) {
    size_t end = path.find_first_of("\\/", begin);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(begin, end - begin);
    if (!component.empty()) {
      bool only_dots_and_blanks = component.find_first_not_of(". ") == std::string::npos;
      EXPECT_FALSE(only_dots_and_blanks) << what << " -> " << path << " has [" << component << "]";
    }
    begin = end + 1;
  }
}

struct HostileCase {
  const char* name;
  const char* result;  // null: refused
};

const HostileCase kHostileNames[] = {
    {".", nullptr},
    {"..", nullptr},
    {"...", nullptr},
    {".\\", nullptr},
    {"./", nullptr},
    {"", nullptr},
    {"C:", nullptr},
    {"\\", nullptr},
    {"a\\..", nullptr},               // the destination itself
    {"a/b/..", nullptr},
    {"a/../..", nullptr},
    {"a\\..\\", nullptr},
    {".. ", nullptr},                 // Windows reads ".."
    {"..\\..\\", nullptr},
    {"a\\.. ", nullptr},
    {"C:.. ", nullptr},
    {"a\\..\\b", "b"},
    {"a/..\\b", "b"},
    {"a\\.. \\b", "b"},               // Windows reads a\..\b
    {"a/.. /.. /x", "x"},
    {".. \\x", "x"},
    {"... \\x", "x"},
    {". \\x", "x"},
    {"a\\.\\b", "a\\b"},
    {"a\\. \\b", "a\\b"},
    {"a\\ \\b", "a\\b"},
    {"a\\.", "a\\"},
    {"a\\b\\..\\..\\..\\c", "c"},
    {"x\\.. \\C:\\y", "y"},           // a drive brought to the front
    {"x\\.. \\\\\\srv\\share\\y", "y"},
    {"C:..\\x", "x"},
    {"C:x", "x"},
    {"C:\\x", "x"},
    {"\\\\?\\C:\\x", "x"},
    {"\\\\.\\device", "device"},
    {"\\\\server\\share\\x", "x"},
    {"//server/share/x", "server/share/x"},
    {"\\\\\\x", "x"},
    {"/etc/passwd", "etc/passwd"},
    {"a..b", "a..b"},                 // kept as they are
    {"...name", "...name"},
    {"name...", "name..."},
    {"a\\\\b", "a\\\\b"},
    {"dir/sub\\file.txt", "dir/sub\\file.txt"},
};

TEST(SafePath, HostileNamesNeverLeaveTheDestination) {
  for (const HostileCase& c : kHostileNames) {
    std::u16string wide = widen(c.name);
    char out[kNameBufferSize];
    char16_t out_wide[kNameBufferSize];
    bool accepted = make_safe_relative_path(c.name, wide.c_str(), out, out_wide, kNameBufferSize);
    ASSERT_EQ(accepted, c.result != nullptr) << c.name << " -> " << out;
    if (!accepted) continue;
    EXPECT_STREQ(out, c.result) << c.name;
    EXPECT_EQ(std::u16string(out_wide), widen(c.result)) << c.name;
    expect_stays_inside(out, c.name);

    // Without a wide form the narrow one decides alone.
    char narrow_only[kNameBufferSize];
    char16_t no_wide[4] = u"zz";
    EXPECT_TRUE(make_safe_relative_path(c.name, nullptr, narrow_only, no_wide, kNameBufferSize));
    EXPECT_STREQ(narrow_only, c.result);
    EXPECT_EQ(no_wide[0], 0);
  }
}

TEST(SafePath, EitherFormUnsafeRefusesTheName) {
  char out[64];
  char16_t out_wide[64];
  EXPECT_FALSE(make_safe_relative_path("good.txt", u"..", out, out_wide, 64));
  EXPECT_FALSE(make_safe_relative_path("..", u"good.txt", out, out_wide, 64));
  EXPECT_TRUE(make_safe_relative_path("good.txt", u"a\\..\\gut.txt", out, out_wide, 64));
  EXPECT_EQ(std::u16string(out_wide), u"gut.txt");
  // A result that does not fit is refused rather than cut into something else.
  EXPECT_FALSE(make_safe_relative_path("abcdefgh\\..", nullptr, out, nullptr, 8));
}

#ifdef _WIN32
// The file system's own reading of the joined path (GetFullPathNameW under
// std::filesystem::absolute) must stay strictly below the destination.
TEST(SafePath, WindowsResolvesJoinedPathsInsideTheDestination) {
  namespace fs = std::filesystem;
  fs::path destination = fs::absolute(fs::temp_directory_path() / "jax-safe-path-dest");
  std::wstring prefix = destination.wstring() + L"\\";
  for (const HostileCase& c : kHostileNames) {
    std::u16string wide = widen(c.name);
    char out[kNameBufferSize];
    char16_t out_wide[kNameBufferSize];
    if (!make_safe_relative_path(c.name, wide.c_str(), out, out_wide, kNameBufferSize)) continue;
    std::wstring joined = destination.wstring() + L"\\" +
                          std::wstring(out_wide, out_wide + std::char_traits<char16_t>::length(out_wide));
    std::wstring resolved = fs::absolute(fs::path(joined)).wstring();
    EXPECT_EQ(resolved.compare(0, prefix.size(), prefix), 0) << c.name;
    EXPECT_GT(resolved.size(), prefix.size()) << c.name;
  }
}
#endif

}  // namespace
