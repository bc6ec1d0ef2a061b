#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/safe_path.h"

#include "platform/files.h"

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
      {"a/..\\b", "b"},  // either separator
      {"C:..\\x", "x"},
      {"\\\\?\\C:\\x", "x"},
      {"a\\..", "a\\.."},  // the end of a path is not its business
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
// (On POSIX only "." and ".." are such components.)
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
#ifdef _WIN32
      bool folder_reference = component.find_first_not_of(". ") == std::string::npos;
#else
      bool folder_reference = component == "." || component == "..";
#endif
      EXPECT_FALSE(folder_reference) << what << " -> " << path << " has [" << component << "]";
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
    {".\\", nullptr},
    {"./", nullptr},
    {"", nullptr},
    {"C:", nullptr},
    {"\\", nullptr},
    {"a\\..", nullptr},  // the destination itself
    {"a/b/..", nullptr},
    {"a/../..", nullptr},
    {"a\\..\\", nullptr},
    {"..\\..\\", nullptr},
    {"a\\..\\b", "b"},
    {"a/..\\b", "b"},
    {"a\\.\\b", "a\\b"},
    {"a\\.", "a\\"},
    {"a\\b\\..\\..\\..\\c", "c"},
    {"C:..\\x", "x"},
    {"C:x", "x"},
    {"C:\\x", "x"},
    {"\\\\?\\C:\\x", "x"},
    {"\\\\.\\device", "device"},
    {"\\\\server\\share\\x", "x"},
    {"//server/share/x", "server/share/x"},
    {"\\\\\\x", "x"},
    {"/etc/passwd", "etc/passwd"},
    {"a..b", "a..b"},  // kept as they are
    {"...name", "...name"},
    {"name...", "name..."},
    {"a\\\\b", "a\\\\b"},
    {"dir/sub\\file.txt", "dir/sub\\file.txt"},
};

// Names that Windows reads as "." or ".." because it ignores trailing dots
// and blanks; POSIX reads them as they stand, as ordinary names.
struct DotsAndBlanksCase {
  const char* name;
  const char* windows;  // null: refused
  const char* posix;
};

const DotsAndBlanksCase kDotsAndBlanks[] = {
    {"...", nullptr, "..."},
    {".. ", nullptr, ".. "},
    {" ", nullptr, " "},
    {"a\\.. ", nullptr, "a\\.. "},
    {"C:.. ", nullptr, ".. "},
    {"a\\.. \\b", "b", "a\\.. \\b"},
    {"a/.. /.. /x", "x", "a/.. /.. /x"},
    {".. \\x", "x", ".. \\x"},
    {"... \\x", "x", "... \\x"},
    {". \\x", "x", ". \\x"},
    {"a\\. \\b", "a\\b", "a\\. \\b"},
    {"a\\ \\b", "a\\b", "a\\ \\b"},
    {"x\\.. \\C:\\y", "y", "x\\.. \\C:\\y"},  // Windows: a drive brought to the front
    {"x\\.. \\\\\\srv\\share\\y", "y", "x\\.. \\\\\\srv\\share\\y"},
};

std::vector<HostileCase> hostile_names() {
  std::vector<HostileCase> cases(std::begin(kHostileNames), std::end(kHostileNames));
  for (const DotsAndBlanksCase& c : kDotsAndBlanks) {
#ifdef _WIN32
    cases.push_back({c.name, c.windows});
#else
    cases.push_back({c.name, c.posix});
#endif
  }
  return cases;
}

TEST(SafePath, HostileNamesNeverLeaveTheDestination) {
  for (const HostileCase& c : hostile_names()) {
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

TEST(SafePath, DeviceNames) {
  const std::pair<const char*, bool> cases[] = {
      {"con", true},     {"CON.txt", true}, {"Con .txt", true}, {"nul.tar.gz", true}, {"aux.", true},
      {"prn", true},     {"con:x", true},   {"com1", true},     {"LPT9", true},       {"CONIN$", true},
      {"conout$", true}, {"com\xb9", true}, {"com0", false},    {"conx", false},      {"con x", false},
      {"clock$", false}, {"xcon", false},   {"", false},        {"lpt", false},       {"console.log", false},
  };
  for (const auto& [component, device] : cases) EXPECT_EQ(is_device_name(component), device) << component;

  // Only Windows opens a device for them; elsewhere they are ordinary names.
  char out[64];
  char16_t out_wide[64];
#ifdef _WIN32
  EXPECT_FALSE(make_safe_relative_path("dir\\con.txt", u"dir\\con.txt", out, out_wide, 64));
  EXPECT_FALSE(make_safe_relative_path("a.txt", u"NUL", out, out_wide, 64));
#else
  EXPECT_TRUE(make_safe_relative_path("dir\\con.txt", u"dir\\con.txt", out, out_wide, 64));
#endif
  EXPECT_TRUE(make_safe_relative_path("dir\\console.txt", nullptr, out, nullptr, 64));
}

#ifdef _WIN32
// The file system's own reading of the joined path must stay strictly below
// the destination.
TEST(SafePath, WindowsResolvesJoinedPathsInsideTheDestination) {
  const std::string destination = "C:\\jax-safe-dest";
  const std::string prefix = destination + "\\";
  std::vector<std::string> names;
  for (const HostileCase& c : hostile_names()) names.push_back(c.name);
  for (const char* device : {"con", "a\\nul.txt", "com1", "aux .c", "conin$"}) names.push_back(device);
  for (const std::string& name : names) {
    char out[kNameBufferSize];
    if (!make_safe_relative_path(name.c_str(), nullptr, out, nullptr, kNameBufferSize)) continue;
    std::string joined = prefix + out;
    char resolved[2 * kNameBufferSize];
    ASSERT_TRUE(platform::full_path(joined.c_str(), resolved, sizeof(resolved))) << name;
    EXPECT_EQ(std::string(resolved).compare(0, prefix.size(), prefix), 0) << name << " -> " << resolved;
    EXPECT_GT(std::strlen(resolved), prefix.size()) << name << " -> " << resolved;
  }
}
#endif

}  // namespace
