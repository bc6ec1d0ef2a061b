// The jaxpack command line: l, t and sfx on what a, with its switches,
// writes; the test blocks; exit codes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "archive/block_format.h"
#include "tests/archive/block_walk.h"
#include "tests/jaxpack/cli_harness.h"
#include "tests/support/module_stand_in.h"

namespace {
using jaxpack_test::JaxpackRun;

class Cli : public JaxpackRun {
 protected:
  void SetUp() override {
    JaxpackRun::SetUp();
    write("app/readme.txt", "read me\n");
    // With the 8 bytes of readme.txt and the empty file, this gives a total of 70000 + 8 + 0 =
    // 70008, the figure the listings must show.
    write("app/data/table.bin", std::string(70000, 'x'));
    write("app/empty", "");
    write("module.bin", jax_test::module_stand_in(4000, 'M'));
    // The catalogue must begin with ***messages**, which sfx checks. Its 39 bytes follow the
    // 4000-byte module, so the archive of an installer with a catalogue starts at offset 4000 + 39
    // = 4039.
    write("catalogue.txt", "***messages**\nsXXXXXXXX=\"Installieren\"\n");
  }

  // A walk that fails is recorded as a failure naming the file, but the vector is still returned,
  // so the caller's index checks report too.
  std::vector<WalkedBlock> walk(const std::string& name) {
    std::vector<WalkedBlock> blocks;
    EXPECT_TRUE(walk_blocks(read(name), blocks)) << name;
    return blocks;
  }
};

// l and t read every kind of archive a writes, installers included.
TEST_F(Cli, ListAndTestWhatAddWrites) {
  // One way of writing an archive, the switches that read it back, and a line the listing must
  // contain.
  struct Case {
    const char* add;
    const char* read_switches;
    const char* listed;  // a line l prints besides the names
  };
  // The cases cover solid, file-encrypted, header-encrypted, installers with and without a
  // catalogue, and packed methods. The offsets 4039 and 4000 come from the module and catalogue
  // sizes set up in SetUp.
  const Case cases[] = {
      {"a -s out.jax app", "", "Archive flags: solid"},
      {"a -ptopsecret -ev29 out.jax app", "-ptopsecret", " m0     ET    app/readme.txt"},
      {"a -hptopsecret out.jax app", "-ptopsecret",
       "Archive flags: encrypted headers, encryption version 36"},
      {"a -sfxmodule.bin -catcatalogue.txt out.jax app", "", "Installer: the archive starts at offset 4039"},
      {"a -hptopsecret -sfxmodule.bin out.jax app", "-hptopsecret",
       "Installer: the archive starts at offset 4000"},
      // Packed files go through the module's decoder, a solid run in order.
      {"a -m3 -s out.jax app", "", " m3     T     app/data/table.bin"},
      {"a -m5 -s -hptopsecret out.jax app", "-ptopsecret", " m5     EST   app/readme.txt"},
  };
  // Each case overwrites out.jax, then lists and tests it with the same read switches, and both
  // must exit 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.add);
    ASSERT_EQ(run(c.add), 0) << output_;
    // An empty read_switches leaves a double space in the command, which the shell ignores.
    ASSERT_EQ(run(std::string("l ") + c.read_switches + " out.jax"), 0) << output_;
    EXPECT_TRUE(printed(c.listed)) << output_;
    EXPECT_TRUE(printed("app/data/table.bin")) << output_;
    EXPECT_TRUE(printed(" 70008 ")) << output_;
    EXPECT_TRUE(printed("  3 files, 2 folders\n")) << output_;
    ASSERT_EQ(run(std::string("t ") + c.read_switches + " out.jax"), 0) << output_;
    // t names a stored file with backslash separators, as the archive holds it, padded to a column
    // before the result.
    EXPECT_TRUE(printed("app\\readme.txt                           OK")) << output_;
    EXPECT_TRUE(printed("All OK")) << output_;
  }
}

// What t finds wrong, and the exit code it gives for it.
TEST_F(Cli, TestReportsDamageAndMissingPasswords) {
  struct Case {
    const char* add;
    const char* test;
    int code;
    const char* report;
  };
  // The exit codes expected are 3 for CRC failures and wrong passwords, 1 when file data is
  // encrypted and no password is given, and 2 when the headers are encrypted and no password is
  // given.
  const Case cases[] = {
      {"a -Tbaddatacrc out.jax app", "t out.jax", 3, "CRC failed"},
      {"a -Tbadheadercrc out.jax app", "t out.jax", 3, "header CRC failed"},
      {"a -m3 -Tbaddatacrc out.jax app", "t out.jax", 3, "CRC failed"},
      {"a -ptopsecret out.jax app", "t -pwrong out.jax", 3, "CRC failed (wrong password?)"},
      {"a -ptopsecret out.jax app", "t out.jax", 1, "encrypted, no password given"},
      {"a -m0 -hptopsecret out.jax app", "t -pwrong out.jax", 3, "CRC failed in the encrypted headers"},
      {"a -hptopsecret out.jax app", "t out.jax", 2, "give the password with -p"},
      {"a -m0 -hptopsecret out.jax app", "l -pwrong out.jax", 3, "wrong password"},
  };
  // Each case writes out.jax again, so a damaged archive from one case never reaches the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.add) + " / " + c.test);
    ASSERT_EQ(run(c.add), 0) << output_;
    EXPECT_EQ(run(c.test), c.code) << output_;
    EXPECT_TRUE(printed(c.report)) << output_;
  }
}

TEST_F(Cli, TestChecksTheEndBlockToo) {
  ASSERT_EQ(run("a out.jax app"), 0);
  std::vector<uint8_t> bytes = read("out.jax");
  // Only the lowest bit of that byte is flipped, so the archive keeps its length and every other
  // block still checks.
  bytes[bytes.size() - 7] ^= 0x01;  // the end block's stored CRC
  write("out.jax", std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(run("t out.jax"), 3) << output_;
  EXPECT_TRUE(printed("end of archive                           header CRC failed")) << output_;
  // l must also fail with 3, so listing reads through the end block as well as testing does.
  EXPECT_EQ(run("l out.jax"), 3) << output_;
}

TEST_F(Cli, PasswordFromTheEnvironment) {
  // The environment prefix sets JAXPACK_PASSWORD for this one shell command only. A bare -p takes
  // the password from it.
  ASSERT_EQ(run("a -p out.jax app", "JAXPACK_PASSWORD=from-env "), 0) << output_;
  EXPECT_EQ(run("t -p out.jax", "JAXPACK_PASSWORD=from-env "), 0) << output_;
  // The same text given directly must open the archive, so the variable's value is used as it
  // stands.
  EXPECT_EQ(run("t -pfrom-env out.jax"), 0) << output_;
  // output_ holds only the last run's output, so this checks the -pfrom-env run.
  EXPECT_EQ(output_.find("from-env"), std::string::npos);  // never echoed
  // No variable and no terminal to ask on: nothing is written.
  EXPECT_EQ(run("a -p other.jax app"), 2);
  // The harness runs every command with stdin from /dev/null, so a bare -p without the variable
  // has no source. The run exits 2 and leaves no file.
  EXPECT_FALSE(jaxpack_test::fs::exists(dir_ / "other.jax"));
}

// A password that is no UTF-8 is refused wherever it comes from, before
// anything is written: its bytes would all become one replacement
// character, so that "\xe9t\xe9" and "\x80t\xfe" would give the same key.
TEST_F(Cli, PasswordThatIsNotUtf8IsRefused) {
  // printf builds each password from octal escapes. None is valid UTF-8, whether given by -p, -hp
  // or the environment, for a, t and l alike.
  const struct {
    const char* arguments;
    const char* environment;
  } cases[] = {
      {"a -p\"$(printf '\\351t\\351')\" bad.jax app", ""},
      {"a -hp\"$(printf '\\200t\\376')\" bad.jax app", ""},
      {"a -p bad.jax app", "JAXPACK_PASSWORD=\"$(printf 'ok\\303')\" "},
      {"t -p\"$(printf '\\351t\\351')\" good.jax", ""},
      {"l -p good.jax", "JAXPACK_PASSWORD=\"$(printf '\\377')\" "},
  };
  // good.jax is made first with a valid UTF-8 password, so the t and l cases meet a real archive
  // and fail on the password alone.
  ASSERT_EQ(run("a -p\"$(printf '\\303\\251t\\303\\251')\" good.jax app"), 0) << output_;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    // Every case must exit 2 with the message, and bad.jax must never appear.
    EXPECT_EQ(run(c.arguments, c.environment), 2) << output_;
    EXPECT_TRUE(printed("the password is not valid UTF-8")) << output_;
    EXPECT_FALSE(jaxpack_test::fs::exists(dir_ / "bad.jax"));
  }
  // The same text in UTF-8 is taken.
  EXPECT_EQ(run("t -p\"$(printf '\\303\\251t\\303\\251')\" good.jax"), 0) << output_;
}

// The test switches put their blocks where they stand among the sources.
TEST_F(Cli, TestBlocks) {
  // evil.txt supplies the bytes of the raw-named block.
  write("evil.txt", "payload");
  // The -T switches and -rawname stand among the sources, so their blocks follow the order given,
  // between and after the file blocks.
  ASSERT_EQ(run("a -Tlarge out.jax -Tav app/readme.txt -Toldversion -Trr -Tunknown "
                "'-rawname:..\\..\\evil.txt=evil.txt'"),
            0)
      << output_;
  const std::vector<WalkedBlock> blocks = walk("out.jax");
  // Eight blocks: the checks below look at indices 1 to 6, in the order the switches stood.
  ASSERT_EQ(blocks.size(), 8u);
  EXPECT_TRUE(blocks[1].service.is_named(kServiceAuthenticity));
  EXPECT_STREQ(blocks[2].file.name, "readme.txt");
  EXPECT_TRUE(blocks[2].file.has(kFileLargeSizes));
  EXPECT_EQ(blocks[2].file.unpacked_size, 8u);
  // -Toldversion adds its own file block under this name, carrying the old-version flag.
  EXPECT_STREQ(blocks[3].file.name, "x;2");
  EXPECT_TRUE(blocks[3].file.has(kFileOldVersion));
  EXPECT_TRUE(blocks[4].service.is_named(kServiceRecovery));
  // -Tunknown writes a block of a type the reader does not know. The listing shows it as <block
  // 0x7E>.
  EXPECT_EQ(blocks[5].head.type, 0x7E);
  EXPECT_EQ(blocks[5].head.flags, kBlockHasData);
  EXPECT_EQ(blocks[5].data.size(), 7u);
  // -rawname stores the name exactly as written, with its .. parts and backslashes, and without
  // the Unicode-name flag.
  EXPECT_STREQ(blocks[6].file.name, "..\\..\\evil.txt");
  EXPECT_FALSE(blocks[6].file.has(kFileUnicodeName));
  EXPECT_EQ(std::string(blocks[6].data.begin(), blocks[6].data.end()), "payload");
  // For the unknown type the walk sets no crc_ok, so its header CRC is computed here from the raw
  // header bytes.
  for (const WalkedBlock& block : blocks) {
    // The walk leaves unknown kinds unchecked, as the reader does.
    const bool crc_ok = block.head.type == 0x7E
                            ? header_crc(block.header.data(), block.header.size()) == block.head.crc
                            : block.crc_ok;
    EXPECT_TRUE(crc_ok) << block.position;
  }
  // An archive holding all these odd blocks must still test and list with exit 0.
  EXPECT_EQ(run("t out.jax"), 0) << output_;
  EXPECT_EQ(run("l out.jax"), 0) << output_;
  EXPECT_TRUE(printed("<block 0x7E>")) << output_;
}

TEST_F(Cli, Utf16Comment) {
  // The two bytes after "=" are one UTF-8 character, which -cu must turn into a single UTF-16
  // unit.
  write("comment.txt", "Title=\xCE\xA9\n");
  ASSERT_EQ(run("a -cu -zcomment.txt out.jax app/readme.txt"), 0) << output_;
  const std::vector<WalkedBlock> blocks = walk("out.jax");
  ASSERT_EQ(blocks.size(), 4u);
  const ServiceBlock& comment = blocks[1].service;
  EXPECT_TRUE(comment.is_named(kServiceComment));
  EXPECT_EQ(comment.attributes, kCommentIsUtf16);
  // Little-endian UTF-16: each ASCII byte gains a zero high byte, and the two-byte character
  // becomes one two-byte unit.
  const std::vector<uint8_t> expected = {'T', 0, 'i', 0, 't', 0, 'l', 0, 'e', 0, '=', 0, 0xA9, 0x03, '\n', 0};
  EXPECT_EQ(blocks[1].data, expected);
  EXPECT_EQ(run("t out.jax"), 0) << output_;
  // -cu with no -z comment file is a usage error, exit 2.
  EXPECT_EQ(run("a -cu out.jax app"), 2);
}

// sfx must write the module, the catalogue and the archive back to back, byte for byte, and make
// the result executable by its owner.
TEST_F(Cli, SfxJoinsModuleCatalogueAndArchive) {
  ASSERT_EQ(run("a out.jax app"), 0);
  ASSERT_EQ(run("sfx -m module.bin -c catalogue.txt out.jax setup.exe"), 0) << output_;
  const std::vector<uint8_t> module = read("module.bin"), catalogue = read("catalogue.txt");
  std::vector<uint8_t> expected = module;
  expected.insert(expected.end(), catalogue.begin(), catalogue.end());
  const std::vector<uint8_t> archive = read("out.jax");
  expected.insert(expected.end(), archive.begin(), archive.end());
  EXPECT_EQ(read("setup.exe"), expected);
  struct stat info {};
  ASSERT_EQ(stat((dir_ / "setup.exe").c_str(), &info), 0);
  EXPECT_TRUE(info.st_mode & S_IXUSR);

  // a -sfx writes the same bytes in one go.
  ASSERT_EQ(run("a -sfxmodule.bin -catcatalogue.txt setup2.exe app"), 0) << output_;
  const std::vector<uint8_t> direct = read("setup2.exe");
  ASSERT_GT(direct.size(), module.size() + catalogue.size());
  EXPECT_TRUE(std::equal(expected.begin(),
                         expected.begin() + static_cast<long>(module.size() + catalogue.size()),
                         direct.begin()));
  EXPECT_EQ(find_signature(direct), module.size() + catalogue.size());
  // t must find the archive inside the installer and test it.
  EXPECT_EQ(run("t setup.exe"), 0) << output_;
}

TEST_F(Cli, ExitCodes) {
  // Given as a module, this file is refused with exit 1.
  write("installer.exe", std::string(100, 'M') + "Jax!\x1A\x07" + std::string(10, 'x'));
  write("not-an-archive.txt", "plain text");
  write("nocat.txt", "no marker here");
  struct Case {
    std::string arguments;
    int code;
  };
  // 0 is for help, 2 for usage errors, 1 for files that cannot be read or used, 3 for a file that
  // is no archive, and 6 is passed on from the module.
  const Case cases[] = {
      {"--help", 0},
      {"--help-test", 0},
      {"", 2},
      {"y out.jax app", 2},
      {"x missing.jax dest", 6},  // the module's code for an archive it cannot open
      {"a -q out.jax app", 2},
      {"a -T out.jax app", 2},
      {"a out.jax", 2},
      {"a -p -ev20 out.jax app", 2},
      {"a -catcatalogue.txt out.jax app", 2},
      {"a -pone -hptwo out.jax app", 2},
      {"a -p" + std::string(128, 'x') + " out.jax app", 2},  // longer than the module can take
      {"a -Tzerotail out.jax app", 2},
      {"a out.jax missing.txt", 1},
      {"a -zmissing.txt out.jax app", 1},
      {"a -sfxinstaller.exe out.jax app", 1},
      {"l missing.jax", 1},
      {"l not-an-archive.txt", 3},
      {"t a b", 2},
      {"sfx out.jax", 2},
      {"sfx -m module.bin missing.jax setup.exe", 1},
      {"sfx -m module.bin out.jax", 2},
      {"sfx -m module.bin not-an-archive.txt setup.exe", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.arguments), c.code) << c.arguments << "\n" << output_;
    // No failing run may leave out.jax or setup.exe behind, not even a partial one.
    EXPECT_FALSE(jaxpack_test::fs::exists(dir_ / "out.jax")) << c.arguments;
    EXPECT_FALSE(jaxpack_test::fs::exists(dir_ / "setup.exe")) << c.arguments;
  }
  // Only now is a real out.jax made, for the catalogue check that follows.
  ASSERT_EQ(run("a out.jax app"), 0);
  // nocat.txt lacks the required opening text, so sfx exits 1 and says why.
  EXPECT_EQ(run("sfx -m module.bin -c nocat.txt out.jax setup.exe"), 1);
  EXPECT_TRUE(printed("does not begin with ***messages**")) << output_;
}

// The module looks for its archive only within the first 524,272 bytes (more
// in sanitizer builds).
TEST_F(Cli, ArchiveBeyondTheModulesSearch) {
  write("big.bin", jax_test::module_stand_in(static_cast<size_t>(kLastSignaturePosition) + 1, 'M'));
  ASSERT_EQ(run("a out.jax app"), 0);
  EXPECT_EQ(run("sfx -m big.bin out.jax setup.exe"), 1);
  EXPECT_TRUE(printed("only within the first " + std::to_string(kLastSignaturePosition) + " bytes"))
      << output_;
  // a -sfx refuses the same module and must leave no setup.exe.
  EXPECT_EQ(run("a -sfxbig.bin setup.exe app"), 1);
  EXPECT_FALSE(jaxpack_test::fs::exists(dir_ / "setup.exe"));

  // Put together by hand, the installer still tests, with a warning.
  std::vector<uint8_t> joined = read("big.bin");
  const std::vector<uint8_t> archive = read("out.jax");
  joined.insert(joined.end(), archive.begin(), archive.end());
  write("setup.exe", std::string(joined.begin(), joined.end()));
  // Joined by hand, the installer is still tested. It exits 1 with a warning instead of failing as
  // a damaged archive would.
  EXPECT_EQ(run("t setup.exe"), 1) << output_;
  EXPECT_TRUE(printed("beyond where the module looks for it")) << output_;
}

}  // namespace
