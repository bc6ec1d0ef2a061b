// What "a" takes from the disk and what it leaves there: inputs it must not
// or cannot store, names the archive cannot hold, links, and the old archive
// that a failed run must leave as it was.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/block_format.h"
#include "tests/archive/block_walk.h"
#include "tests/jaxpack/cli_harness.h"
#include "tests/support/module_stand_in.h"

namespace {
using jaxpack_test::JaxpackRun;
using jaxpack_test::fs::path;
namespace fs = jaxpack_test::fs;

// Nothing jaxpack meets may hold it up: every run ends within this.
constexpr const char kTimeLimit[] = "timeout 60 ";

class CliInputs : public JaxpackRun {
 protected:
  void SetUp() override {
    JaxpackRun::SetUp();
    write("app/readme.txt", "read me\n");
    write("app/data/table.bin", std::string(5000, 'x'));
  }

  // The names of the file and folder blocks of an archive, as stored.
  std::vector<std::string> stored_names(const std::string& archive) {
    std::vector<WalkedBlock> blocks;
    EXPECT_TRUE(walk_blocks(read(archive), blocks)) << archive;
    std::vector<std::string> names;
    for (const WalkedBlock& block : blocks) {
      if (block.head.type == kBlockFile) names.emplace_back(block.file.name);
    }
    return names;
  }

  bool stores(const std::string& archive, const std::string& name) {
    const std::vector<std::string> names = stored_names(archive);
    return std::find(names.begin(), names.end(), name) != names.end();
  }

  // Files in the scratch folder whose names start with prefix.
  size_t files_named(const std::string& prefix) const {
    size_t count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename().string().rfind(prefix, 0) == 0) count++;
    }
    return count;
  }

  size_t times_printed(const std::string& text) const {
    size_t count = 0;
    for (size_t at = output_.find(text); at != std::string::npos; at = output_.find(text, at + 1)) count++;
    return count;
  }

  // A folder path of about depth * 200 bytes below app/.
  std::string deep_folder(int depth) const {
    std::string folder = "app";
    for (int i = 0; i < depth; i++) folder += "/" + std::string(200, static_cast<char>('a' + i));
    return folder;
  }
};

// The archive being written is never an input of itself.
TEST_F(CliInputs, TheArchiveIsNoInputOfItself) {
  write("a.txt", "hi");
  EXPECT_EQ(run("a a.txt a.txt"), 1) << output_;
  EXPECT_TRUE(printed("a.txt is the archive being written")) << output_;
  const std::vector<uint8_t> kept = read("a.txt");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "hi");

  // Inside the tree it is left out, run after run.
  for (int round = 0; round < 2; round++) {
    ASSERT_EQ(run("a app/out.jax app"), 0) << output_;
    EXPECT_FALSE(stores("app/out.jax", "app\\out.jax"));
    EXPECT_TRUE(stores("app/out.jax", "app\\readme.txt"));
  }
  // So are the old volumes of a set it replaces.
  ASSERT_EQ(run("a -m0 -v4k app/set.jax app"), 0) << output_;
  ASSERT_TRUE(fs::exists(dir_ / "app/set.part2.jax"));
  ASSERT_EQ(run("a -m0 -v4k app/set.jax app"), 0) << output_;
  EXPECT_FALSE(stores("app/set.part1.jax", "app\\set.part1.jax"));
  EXPECT_FALSE(stores("app/set.part1.jax", "app\\set.part2.jax"));
}

// A run that fails leaves the archive (or the volumes) of that name as they
// were, and no temporary file behind.
TEST_F(CliInputs, FailedRunKeepsTheOldArchive) {
  write(deep_folder(6) + "/too-long.txt", "a name beyond what the module keeps");
  struct Case {
    const char* old_archive;  // made first
    const char* failing;
    const char* kept;  // a file that must stay unchanged
  };
  const Case cases[] = {
      {"a out.jax app/readme.txt", "a out.jax app", "out.jax"},
      {"a -m3 out.jax app/readme.txt", "a -m3 -s out.jax app", "out.jax"},
      {"a -v8k set.jax app/data", "a -v8k set.jax app", "set.part1.jax"},
      {"a -v8k set.jax app/data", "a -v20 set.jax app/data", "set.part1.jax"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    ASSERT_EQ(run(c.old_archive), 0) << output_;
    const std::vector<uint8_t> before = read(c.kept);
    EXPECT_NE(run(c.failing), 0) << output_;
    EXPECT_EQ(read(c.kept), before);
    EXPECT_EQ(run(std::string("t ") + c.kept), 0) << output_;
    EXPECT_EQ(files_named(std::string(c.kept) + ".jaxpack-"), 0u);
    EXPECT_EQ(files_named("set.part1.jax.jaxpack-") + files_named("set.part2.jax.jaxpack-"), 0u);
  }
}

// What the archive cannot hold is left out with a message; the rest is
// stored and the exit code says that something was left out. (Links are
// followed here, so that the one to a device is met as a device.)
TEST_F(CliInputs, WhatCannotBeStoredIsLeftOut) {
  ASSERT_EQ(mkfifo((dir_ / "app/fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir_ / "app/zero");
  write("app/back\\slash", "would install as back/slash");
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (dir_ / "app/socket").string();
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  EXPECT_EQ(run("a -followlinks out.jax app", kTimeLimit), 1) << output_;
  ::close(listener);
  const struct {
    const char* archived;
    const char* message;
  } left_out[] = {
      {"app\\fifo", "skipping app/fifo: neither a regular file nor a folder"},
      {"app\\zero", "skipping app/zero: neither a regular file nor a folder"},
      {"app\\socket", "skipping app/socket: neither a regular file nor a folder"},
      {"app\\back\\slash", "skipping app/back\\slash: \"\\\" in a name would become a folder separator"},
  };
  for (const auto& item : left_out) {
    EXPECT_EQ(times_printed(item.message), 1u) << output_;
    EXPECT_FALSE(stores("out.jax", item.archived)) << item.archived;
  }
  EXPECT_TRUE(stores("out.jax", "app\\readme.txt"));
  EXPECT_EQ(run("t out.jax"), 0) << output_;
  // Named directly, a FIFO is refused the same way, without waiting.
  EXPECT_EQ(run("a fifo.jax app/fifo", kTimeLimit), 1) << output_;
}

// A name that is not UTF-8 has no form an installer gives back (on Linux
// the archive's 8-bit name comes out as code page 437 in UTF-8: caf\xE9
// would install as "caf\u0398"): it is refused, named with its bytes
// escaped, the run ends with exit code 1, and the rest installs under the
// very names it has. A folder of such a name is left out with what it holds.
TEST_F(CliInputs, NamesThatAreNotUtf8AreRefused) {
  write("app/caf\xE9.txt", "latin-1 name");
  write("app/\xFF\xFE/inner.txt", "in a folder whose name is not UTF-8");
  write("app/caf\xC3\xA9.txt", "the same name in UTF-8");
  write(deep_folder(5) + "/" + std::string(30, 'z') + "\xE9.txt", "beyond the 8-bit name limit as well");
  const struct {
    const char* shown;
    const char* archived;
  } refused[] = {
      {"skipping app/caf\\xE9.txt: its name is not UTF-8", "app\\caf\xE9.txt"},
      {"skipping app/\\xFF\\xFE: its name is not UTF-8", "app\\\xFF\xFE\\inner.txt"},
      {"zzz\\xE9.txt: its name is not UTF-8", ""},
  };
  const std::string setup = "setup";
  EXPECT_EQ(run("a -sfx'" JAXSFX_PATH "' " + setup + " app"), 1) << output_;
  for (const auto& r : refused) {
    EXPECT_TRUE(printed(r.shown)) << r.shown << "\n" << output_;
    if (*r.archived) {
      EXPECT_FALSE(stores(setup, r.archived)) << r.archived;
    }
  }
  EXPECT_FALSE(printed("caf\xE9")) << "raw bytes in a message";
  EXPECT_EQ(run("t " + setup), 0) << output_;

  // Installed with the Linux module: every name is exactly the bytes it
  // had, and nothing stands in for the refused ones.
  fs::create_directories(dir_ / "out");
  ASSERT_EQ(run_program((dir_ / setup).string(), "-s --target '" + (dir_ / "out").string() + "'"), 0)
      << output_;
  std::vector<std::string> installed;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir_ / "out" / "app")) {
    if (entry.is_regular_file()) installed.push_back(fs::relative(entry.path(), dir_ / "out").string());
  }
  std::sort(installed.begin(), installed.end());
  const std::vector<std::string> want = {"app/caf\xC3\xA9.txt", "app/data/table.bin", "app/readme.txt"};
  EXPECT_EQ(installed, want);
}

// Links are stored as links (a note for one that leads outside the
// destination), followed with a note with -followlinks, or skipped with
// -nolinks; a followed link to a folder above it does not send the walk
// round for ever.
TEST_F(CliInputs, Links) {
  write("private.txt", "outside the tree");
  fs::create_symlink(fs::absolute(dir_ / "private.txt"), dir_ / "app/private");
  fs::create_symlink("..", dir_ / "app/data/up");
  EXPECT_EQ(run("a out.jax app", kTimeLimit), 0) << output_;
  EXPECT_TRUE(printed("link app/private leads outside the destination")) << output_;
  EXPECT_FALSE(printed("app/data/up")) << output_;
  EXPECT_TRUE(stores("out.jax", "app\\private"));
  EXPECT_TRUE(stores("out.jax", "app\\data\\up"));

  EXPECT_EQ(run("a -followlinks out.jax app", kTimeLimit), 1) << output_;
  EXPECT_TRUE(printed("following link app/private")) << output_;
  EXPECT_TRUE(printed("skipping app/data/up: a link to a folder that holds it")) << output_;
  EXPECT_TRUE(stores("out.jax", "app\\private"));

  EXPECT_EQ(run("a -nolinks out.jax app", kTimeLimit), 0) << output_;
  EXPECT_TRUE(printed("skipping link app/private")) << output_;
  EXPECT_FALSE(stores("out.jax", "app\\private"));
  EXPECT_FALSE(stores("out.jax", "app\\data\\up"));
  EXPECT_TRUE(stores("out.jax", "app\\readme.txt"));
}

// Only the encryption versions the module opens are offered; t judges a
// stated version as the module does.
TEST_F(CliInputs, EncryptionVersions) {
  struct Case {
    const char* add;
    int add_code;
    int test_code;  // of t on what was written
    const char* report;
  };
  const Case cases[] = {
      {"a -ev255 out.jax app", 2, -1, "the module opens no archive of encryption version 255"},
      {"a -ev37 -p1 out.jax app", 2, -1, "encryption version 37"},
      {"a -evx out.jax app", 2, -1, "bad encryption version"},
      {"a -ev36 out.jax app", 0, 0, "All OK"},
      {"a -ev29 -hpsecret out.jax app", 0, 0, "All OK"},
      {"a -Tev255 out.jax app", 0, 3, "Encryption version 255: the module opens no such archive"},
      {"a -Tev37 out.jax app", 0, 3, "Encryption version 37: the module opens no such archive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.add);
    fs::remove(dir_ / "out.jax");
    EXPECT_EQ(run(c.add), c.add_code) << output_;
    if (c.test_code >= 0) {
      EXPECT_EQ(run("t -psecret out.jax"), c.test_code) << output_;
    }
    EXPECT_TRUE(printed(c.report)) << output_;
  }
}

// An error names the file and the system's reason, once.
TEST_F(CliInputs, ErrorsNameTheFileAndTheReason) {
  write("module.bin", jax_test::module_stand_in(100, 'M'));
  const struct {
    const char* command;
    int code;
    const char* message;
  } cases[] = {
      {"a out.jax missing.txt", 1, "missing.txt: No such file or directory"},
      {"a -zmissing.txt out.jax app", 1,
       "cannot read the comment file missing.txt: No such file or directory"},
      {"a -sfxmissing.bin out.jax app", 1, "cannot read the module missing.bin: No such file or directory"},
      {"a no/such/out.jax app", 2, "cannot create no/such/out.jax: No such file or directory"},
      {"sfx -m missing.bin x.jax setup", 1, "cannot read the module missing.bin: No such file or directory"},
      {"sfx -m module.bin app setup", 1, "cannot read the archive app: not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(run(c.command), c.code) << output_;
    EXPECT_EQ(times_printed(c.message), 1u) << output_;
    EXPECT_EQ(times_printed("jaxpack: "), 1u + (printed("not written") ? 1u : 0u)) << output_;
  }
}

}  // namespace
