// "l" lists as the system's own tools do: modes as ls shows them, "/"
// between names, sizes, packed sizes and ratio, a totals line, a volume set
// whole from its first volume, and what stands in front of an installer's
// archive.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/jaxpack/cli_harness.h"
#include "tests/support/module_stand_in.h"
#include "tools/jaxpack/listing_format.h"

namespace {
using jaxpack_test::JaxpackRun;
namespace fs = jaxpack_test::fs;

TEST(ListingFormat, UnixModesAsLsShowsThem) {
  const struct {
    uint32_t mode;
    const char* text;
  } cases[] = {
      {0100644, "-rw-r--r--"}, {0100755, "-rwxr-xr-x"}, {0040700, "drwx------"},
      {0120777, "lrwxrwxrwx"}, {0104755, "-rwsr-xr-x"}, {0102644, "-rw-r-Sr--"},
      {0041777, "drwxrwxrwt"}, {0041776, "drwxrwxrwT"}, {0010600, "prw-------"},
  };
  for (const auto& c : cases) EXPECT_EQ(jaxpack::unix_mode_text(c.mode), c.text) << std::oct << c.mode;
}

TEST(ListingFormat, RatioOfPackedToSize) {
  EXPECT_EQ(jaxpack::ratio_text(1000, 250), "25%");
  EXPECT_EQ(jaxpack::ratio_text(200, 215), "108%");
  EXPECT_EQ(jaxpack::ratio_text(0, 10), "-");
}

class Listing : public JaxpackRun {
 protected:
  void SetUp() override {
    JaxpackRun::SetUp();
    write("app/bin/run.sh", "#!/bin/sh\necho hi\n");
    fs::permissions(dir_ / "app/bin/run.sh", static_cast<fs::perms>(0755));
    // Bytes that do not pack, so that a set has several volumes.
    std::string table(40000, 0);
    uint32_t state = 7;
    for (char& c : table) {
      state = state * 1103515245u + 12345u;
      c = static_cast<char>(state >> 23);
    }
    write("app/data/table.bin", table);
    fs::permissions(dir_ / "app/data/table.bin", static_cast<fs::perms>(0640));
    write("app/readme.txt", std::string(1000, 'r'));
    fs::permissions(dir_ / "app/readme.txt", static_cast<fs::perms>(0644));
    fs::permissions(dir_ / "app", static_cast<fs::perms>(0755));
    write("catalogue.txt", "***messages**\n");
  }

  // The line of the listing that ends with name.
  std::string line_of(const std::string& name) const {
    const size_t end = output_.find(" " + name + "\n");
    if (end == std::string::npos) return {};
    const size_t start = output_.rfind('\n', end) + 1;
    return output_.substr(start, end + name.size() + 1 - start);
  }
};

TEST_F(Listing, ModesSizesRatioAndTotals) {
  ASSERT_EQ(run("a -m3 out.jax app"), 0) << output_;
  ASSERT_EQ(run("l out.jax"), 0) << output_;
  EXPECT_TRUE(printed("Mode               Size       Packed Ratio  Modified            Method Flags Name\n"))
      << output_;
  const struct {
    const char* name;
    const char* starts;  // mode and size
    const char* method;
  } rows[] = {
      // Files that packing does not shrink are stored.
      {"app/bin/run.sh", "-rwxr-xr-x           18           18  100% ", " m0 "},
      {"app/data/table.bin", "-rw-r-----        40000        40000  100% ", " m0 "},
      {"app/readme.txt", "-rw-r--r--         1000 ", " m3 "},
      {"app/data", "drwx", " -      "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string line = line_of(row.name);
    EXPECT_EQ(line.rfind(row.starts, 0), 0u) << output_;
    EXPECT_NE(line.find(row.method), std::string::npos) << line;
  }
  // readme.txt packs to a few percent of its size.
  EXPECT_NE(line_of("app/readme.txt").find("%  20"), std::string::npos) << output_;
  EXPECT_EQ(output_.find('\\'), std::string::npos) << output_;
  EXPECT_TRUE(printed("                  41018 ")) << output_;  // the sizes added up
  EXPECT_TRUE(printed("  3 files, 3 folders\n")) << output_;
}

// A set is listed whole from its first volume: each file once, the packed
// size of a split file that of all its parts.
TEST_F(Listing, VolumeSetWholeFromItsFirstVolume) {
  const struct {
    const char* add;
    const char* list;
    const char* volumes;
  } cases[] = {
      {"a -m0 -v16k set.jax app", "l set.part1.jax", "Volumes: 3, set.part1.jax to set.part3.jax"},
      {"a -m0 -v16k -vn set.jax app", "l set.jax", "Volumes: 3, set.jax to set.j01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.add);
    ASSERT_EQ(run(c.add), 0) << output_;
    ASSERT_EQ(run(c.list), 0) << output_;
    EXPECT_TRUE(printed(c.volumes)) << output_;
    const std::string table = line_of("app/data/table.bin");
    EXPECT_EQ(table.rfind("-rw-r-----        40000        40000  100%", 0), 0u) << output_;
    EXPECT_EQ(output_.find("table.bin"), output_.rfind("table.bin")) << output_;
    EXPECT_TRUE(printed("                  41018        41018  100%  3 files, 3 folders\n")) << output_;
  }
  fs::remove(dir_ / "set.j01");
  EXPECT_EQ(run("l set.jax"), 1) << output_;
  EXPECT_TRUE(printed("the volume after set.j00 is absent")) << output_;
}

// An installer's listing says which module it carries, how large, and
// whether a message catalogue is in.
TEST_F(Listing, InstallerShowsItsModuleAndCatalogue) {
  write("modules/jaxsfx",
        "\x7F"
        "ELF" +
            jax_test::module_stand_in(3000, 'L').substr(4));
  write("modules/jaxsfx.exe", "MZ" + jax_test::module_stand_in(5000, 'W').substr(2));
  const std::string modules = "JAXPACK_MODULE_DIR='" + (dir_ / "modules").string() + "' ";
  const struct {
    const char* add;
    const char* list;
    const char* module;
    const char* catalogue;
  } cases[] = {
      {"a -sfx setup app", "l setup", "Module: Linux, 3000 bytes (2.9 KiB)\n", "Message catalogue: none\n"},
      {"a -sfx -catcatalogue.txt setup.exe app", "l setup.exe", "Module: Windows, 5000 bytes (4.9 KiB)\n",
       "Message catalogue: 14 bytes\n"},
      {"a -sfx -v16k set app", "l set.part1.sfx", "Module: Linux, 3000 bytes (2.9 KiB)\n",
       "Message catalogue: none\n"},
      {"a -sfx'" JAXSFX_PATH "' real app", "l real", "Module: Linux, ", "Message catalogue: none\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.add);
    ASSERT_EQ(run(c.add, modules), 0) << output_;
    ASSERT_EQ(run(c.list), 0) << output_;
    EXPECT_TRUE(printed(c.module)) << output_;
    EXPECT_TRUE(printed(c.catalogue)) << output_;
    EXPECT_FALSE(printed("not one of jaxpack's modules")) << output_;
    EXPECT_TRUE(printed("  3 files, 3 folders\n")) << output_;
  }
  // Bytes put in front by hand, without the marker.
  ASSERT_EQ(run("a plain.jax app"), 0);
  std::vector<uint8_t> joined(2000, 'x');
  const std::vector<uint8_t> archive = read("plain.jax");
  joined.insert(joined.end(), archive.begin(), archive.end());
  write("joined", std::string(joined.begin(), joined.end()));
  ASSERT_EQ(run("l joined"), 0) << output_;
  EXPECT_TRUE(printed("Module: unknown kind, 2000 bytes (2.0 KiB); not one of jaxpack's modules")) << output_;
}

}  // namespace
