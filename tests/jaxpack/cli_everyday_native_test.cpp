// The everyday commands around "a": x extracts with the module's own code,
// l shows the comment, --version, and installers built with the module that
// comes with jaxpack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/jaxpack/cli_harness.h"
#include "tests/support/module_stand_in.h"

namespace {
using jaxpack_test::JaxpackRun;
namespace fs = jaxpack_test::fs;

class CliEveryday : public JaxpackRun {
 protected:
  void SetUp() override {
    JaxpackRun::SetUp();
    write("app/readme.txt", "read me\n");
    // Bytes that do not pack, so that packed sets have volumes too.
    std::string table(50000, 0);
    uint32_t state = 12345;
    for (char& c : table) {
      state = state * 1103515245u + 12345u;
      c = static_cast<char>(state >> 23);
    }
    write("app/data/table.bin", table);
    write("app/empty", "");
    write("comment.txt", "Title=Tiny\nPath=TinyApp\n");
  }

  std::string text(const fs::path& relative) const {
    const std::vector<uint8_t> bytes = read(relative);
    return {bytes.begin(), bytes.end()};
  }

  // Every regular file below folder, with its content.
  std::vector<std::pair<std::string, std::string>> files_below(const fs::path& folder) const {
    std::vector<std::pair<std::string, std::string>> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir_ / folder)) {
      if (entry.is_regular_file()) {
        files.emplace_back(fs::relative(entry.path(), dir_ / folder).string(),
                           text(fs::relative(entry.path(), dir_)));
      }
    }
    std::sort(files.begin(), files.end());
    return files;
  }
};

// x gives back what a stored, whatever the form of the archive.
TEST_F(CliEveryday, ExtractGivesBackWhatAddStored) {
  struct Case {
    const char* add;
    const char* extract;
    const char* from;  // the file x is given
  };
  const Case cases[] = {
      {"a out.jax app", "x out.jax dest", "out.jax"},
      {"a -m3 -s -zcomment.txt out.jax app", "x out.jax dest", "out.jax"},
      {"a -m5 -hpsecret out.jax app", "x -psecret out.jax dest", "out.jax"},
      {"a -m2 -v12k out.jax app", "x out.part1.jax dest", "out.part1.jax"},
  };
  const auto original = files_below("app");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.add);
    fs::remove_all(dir_ / "dest");
    ASSERT_EQ(run(c.add), 0) << output_;
    ASSERT_EQ(run(c.extract), 0) << output_;
    EXPECT_TRUE(printed("Extracting app\\readme.txt")) << output_;
    EXPECT_EQ(files_below("dest/app"), original);
  }
  // Into the current folder when no destination is given.
  ASSERT_EQ(run("a here.jax app/readme.txt"), 0);
  fs::remove(dir_ / "app/readme.txt");
  ASSERT_EQ(run("x here.jax"), 0) << output_;
  EXPECT_EQ(text("readme.txt"), "read me\n");
}

// x keeps the module's safety: no archived name writes outside the
// destination, and damage is reported with the module's exit code.
TEST_F(CliEveryday, ExtractStaysInsideTheDestination) {
  write("payload.txt", "payload");
  ASSERT_EQ(
      run("a out.jax '-rawname:..\\..\\escaped.txt=payload.txt' '-rawname:/abs/escaped2.txt=payload.txt'"), 0)
      << output_;
  run("x out.jax d/e");
  EXPECT_FALSE(fs::exists(dir_ / "escaped.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "d/escaped.txt"));
  EXPECT_FALSE(fs::exists("/abs/escaped2.txt"));
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir_)) {
    if (entry.path().filename().string().rfind("escaped", 0) == 0) {
      EXPECT_EQ(fs::relative(entry.path(), dir_ / "d/e").string().rfind("..", 0), std::string::npos)
          << entry.path();
    }
  }
  ASSERT_EQ(run("a -Tbaddatacrc bad.jax app/readme.txt"), 0);
  EXPECT_EQ(run("x bad.jax bad"), 3) << output_;
}

// t follows a volume set from the volume it is given to the last one and
// checks the files split between volumes as a whole.
TEST_F(CliEveryday, TestChecksAWholeVolumeSet) {
  struct Case {
    const char* add;
    const char* test;
    const char* remove;  // a volume taken away before the test
    int code;
    const char* report;
  };
  const Case cases[] = {
      {"a -v12k set.jax app", "t set.part1.jax", "", 0, "app\\data\\table.bin                       OK"},
      {"a -m1 -s -v8k -vn -hpsecret set.jax app", "t -psecret set.jax", "", 0, "Volume set.j00"},
      {"a -v12k -Tbaddatacrc set.jax app/data", "t set.part1.jax", "", 3,
       "data\\table.bin                           CRC failed"},
      {"a -v12k set.jax app", "t set.part1.jax", "set.part3.jax", 1,
       "The volume after set.part2.jax is absent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.add);
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename().string().rfind("set.", 0) == 0) fs::remove(entry.path());
    }
    ASSERT_EQ(run(c.add), 0) << output_;
    if (*c.remove) {
      ASSERT_TRUE(fs::remove(dir_ / c.remove));
    }
    EXPECT_EQ(run(c.test), c.code) << output_;
    EXPECT_TRUE(printed(c.report)) << output_;
    EXPECT_FALSE(printed("not tested")) << output_;
  }
}

TEST_F(CliEveryday, ListShowsTheCommentAndVersionIsPrinted) {
  write("app/text.txt", std::string(5000, 't'));
  ASSERT_EQ(run("a -m3 -zcomment.txt out.jax app"), 0) << output_;
  ASSERT_EQ(run("l out.jax"), 0) << output_;
  EXPECT_TRUE(printed("\nComment:\nTitle=Tiny\nPath=TinyApp\n")) << output_;
  EXPECT_TRUE(printed(" m3     T     app/text.txt\n")) << output_;  // the method of each file
  ASSERT_EQ(run("a -cu -zcomment.txt -hpsecret wide.jax app"), 0) << output_;
  ASSERT_EQ(run("l -psecret wide.jax"), 0) << output_;
  EXPECT_TRUE(printed("\nComment:\nTitle=Tiny\nPath=TinyApp\n")) << output_;
  ASSERT_EQ(run("--version"), 0);
  EXPECT_EQ(output_.rfind("jaxpack ", 0), 0u) << output_;
}

// Without a module file, installers get the module that comes with jaxpack:
// Windows for *.exe, Linux otherwise, or the one -os: picks.
TEST_F(CliEveryday, InstallersGetTheModuleThatComesWithJaxpack) {
  write("modules/jaxsfx", jax_test::module_stand_in(3000, 'L'));
  write("modules/jaxsfx.exe", jax_test::module_stand_in(3000, 'W'));
  const std::string modules = "JAXPACK_MODULE_DIR='" + (dir_ / "modules").string() + "' ";
  ASSERT_EQ(run("a out.jax app"), 0);
  struct Case {
    const char* command;
    const char* output;
    char module;  // the byte the chosen module is made of
  };
  const Case cases[] = {
      {"a -sfx setup app", "setup", 'L'},
      {"a -sfx setup.exe app", "setup.exe", 'W'},
      {"a -os:linux setup.exe app", "setup.exe", 'L'},
      {"a -os:windows setup app", "setup", 'W'},
      {"sfx out.jax setup.EXE", "setup.EXE", 'W'},
      {"sfx -os:linux out.jax setup.exe", "setup.exe", 'L'},
      {"sfx out.jax setup", "setup", 'L'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_EQ(run(c.command, modules), 0) << output_;
    const std::vector<uint8_t> installer = read(c.output);
    ASSERT_GT(installer.size(), 3000u);
    EXPECT_EQ(std::string(installer.begin(), installer.begin() + 3000),
              jax_test::module_stand_in(3000, c.module));
    EXPECT_EQ(run(std::string("t ") + c.output), 0) << output_;
    fs::remove(dir_ / c.output);
  }

  // In the build tree, the module built beside jaxpack.
  const int with_path = run("a -sfx'" JAXSFX_PATH "' named app");
  EXPECT_EQ(run("a -sfx built app"), with_path) << output_;
  EXPECT_EQ(read("built"), read("named"));

  // Installed: in lib/jaxpack beside the program's bin folder, or beside
  // the program itself; and a clear error without one.
  fs::create_directories(dir_ / "prefix/bin");
  fs::copy_file(JAXPACK_PATH, dir_ / "prefix/bin/jaxpack");
  const std::string copy = (dir_ / "prefix/bin/jaxpack").string();
  EXPECT_EQ(run_program(copy, "a -sfx missing app"), 1) << output_;
  EXPECT_TRUE(printed("no Linux module (jaxsfx) in ")) << output_;
  EXPECT_TRUE(printed((dir_ / "prefix/lib/jaxpack").string())) << output_;
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
  fs::create_directories(dir_ / "prefix/lib/jaxpack");
  fs::copy_file(dir_ / "modules/jaxsfx.exe", dir_ / "prefix/lib/jaxpack/jaxsfx");
  EXPECT_EQ(run_program(copy, "a -sfx installed app"), 0) << output_;
  EXPECT_EQ(read("installed")[0], 'W');
  fs::copy_file(dir_ / "modules/jaxsfx", dir_ / "prefix/bin/jaxsfx");
  EXPECT_EQ(run_program(copy, "a -sfx beside app"), 0) << output_;
  EXPECT_EQ(read("beside")[0], 'L');
}

}  // namespace

// Modes and links come back from a round trip, in every form of archive:
// the permission bits less the umask (never set-user-id), links as links;
// a link that would lead outside the destination is refused (exit code 1).
TEST_F(CliEveryday, ModesAndLinksComeBack) {
  write("tree/run.sh", "#!/bin/sh\necho hi\n");
  write("tree/suid", "s");
  write("tree/lib/libfoo.so.1", "lib");
  write("tree/private/key", "k");
  fs::permissions(dir_ / "tree/run.sh", static_cast<fs::perms>(0755));
  fs::permissions(dir_ / "tree/suid", static_cast<fs::perms>(04755));
  fs::permissions(dir_ / "tree/private", static_cast<fs::perms>(0700));
  fs::create_symlink("libfoo.so.1", dir_ / "tree/lib/libfoo.so");
  fs::create_symlink("../run.sh", dir_ / "tree/lib/run");
  const struct {
    const char* path;
    unsigned mode;  // after umask 027
  } modes[] = {
      {"dest/tree/run.sh", 0750},
      {"dest/tree/suid", 0750},
      {"dest/tree/lib/libfoo.so.1", 0640},
      {"dest/tree/private", 0700},
  };
  for (const char* add : {"a out.jax tree", "a -m3 -s out.jax tree", "a -m5 -hpsecret out.jax tree"}) {
    SCOPED_TRACE(add);
    fs::remove_all(dir_ / "dest");
    ASSERT_EQ(run(add), 0) << output_;
    ASSERT_EQ(run("x -psecret out.jax dest", "umask 027 && "), 0) << output_;
    for (const auto& m : modes) {
      EXPECT_EQ(static_cast<unsigned>(fs::status(dir_ / m.path).permissions()), m.mode) << m.path;
    }
    EXPECT_EQ(fs::read_symlink(dir_ / "dest/tree/lib/libfoo.so"), "libfoo.so.1");
    EXPECT_EQ(fs::read_symlink(dir_ / "dest/tree/lib/run"), "../run.sh");
    EXPECT_EQ(text("dest/tree/lib/run"), "#!/bin/sh\necho hi\n");
  }

  fs::create_symlink("/etc/passwd", dir_ / "tree/absolute");
  fs::create_symlink("../../../x", dir_ / "tree/lib/climbing");
  fs::create_symlink("../../x", dir_ / "tree/lib/beside");
  fs::remove_all(dir_ / "dest");
  ASSERT_EQ(run("a out.jax tree"), 0) << output_;
  EXPECT_TRUE(printed("link tree/absolute leads outside the destination (/etc/passwd)")) << output_;
  EXPECT_TRUE(printed("link tree/lib/climbing leads outside the destination (../../../x)")) << output_;
  EXPECT_FALSE(printed("tree/lib/beside")) << output_;
  EXPECT_EQ(run("x out.jax dest"), 1) << output_;
  EXPECT_TRUE(printed("The link tree\\absolute is not created")) << output_;
  EXPECT_TRUE(printed("The link tree\\lib\\climbing is not created")) << output_;
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "dest/tree/absolute")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "dest/tree/lib/climbing")));
  EXPECT_EQ(fs::read_symlink(dir_ / "dest/tree/lib/beside"), "../../x");
  EXPECT_EQ(fs::read_symlink(dir_ / "dest/tree/lib/libfoo.so"), "libfoo.so.1");
}

// An installer for Windows makes no links: jaxpack says so when it stores
// some, and not for Linux installers or with the links followed.
TEST_F(CliEveryday, WindowsInstallersWarnOfLinks) {
  write("modules/jaxsfx", jax_test::module_stand_in(3000, 'L'));
  write("modules/jaxsfx.exe", jax_test::module_stand_in(3000, 'W'));
  const std::string modules = "JAXPACK_MODULE_DIR='" + (dir_ / "modules").string() + "' ";
  fs::create_symlink("readme.txt", dir_ / "app/readme.link");
  const struct {
    const char* command;
    bool warns;
  } cases[] = {
      {"a -sfx setup.exe app", true}, {"a -os:windows setup app", true},
      {"a -sfx setup app", false},    {"a -followlinks -sfx setup.exe app", false},
      {"a out.jax app", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_EQ(run(c.command, modules), 0) << output_;
    EXPECT_EQ(printed("the Windows module makes no links: each of the 1 links stored becomes a small file"),
              c.warns)
        << output_;
  }
}
