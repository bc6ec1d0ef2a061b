// The real programs: jaxpack writes an archive, the module and the archive
// are joined into an installer, and the installer runs in an empty folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

std::string quote(const std::string& s) { return "'" + s + "'"; }

class Module : public testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("JAX_TEST_TMP");
    dir_ = fs::path(tmp ? tmp : fs::temp_directory_path().string()) /
           ("module-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "src");
    fs::create_directories(dir_ / "out");
  }
  void TearDown() override {
    if (dir_.empty()) return;
    for (auto& e : fs::recursive_directory_iterator(dir_))
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }

  void write(const fs::path& relative, const std::string& content) {
    fs::create_directories((dir_ / "src" / relative).parent_path());
    std::ofstream(dir_ / "src" / relative, std::ios::binary) << content;
  }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // jaxpack a <switches> archive <sources...> in src, then module + archive.
  void pack(const std::string& switches, const std::string& sources) {
    const std::string command =
        "cd " + quote((dir_ / "src").string()) + " && " JAXPACK_PATH " a " + switches + " ../archive.jax " +
        sources + " >/dev/null 2>&1 && cat " JAXSFX_PATH " ../archive.jax > ../setup && chmod +x ../setup";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  // Runs the installer in out; stdout and stderr land in files beside it.
  int install(const std::string& arguments = "-s", const std::string& environment = "") {
    const std::string command = "cd " + quote((dir_ / "out").string()) + " && env -u JAXSFX_PASSWORD " +
                                environment + " ../setup " + arguments + " >../stdout 2>../stderr";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void empty_output() {
    fs::remove_all(dir_ / "out");
    fs::create_directories(dir_ / "out");
  }

  // Starts installer in out with the arguments and its standard output on a
  // pipe, whose read end lands in *output; standard error goes to a file.
  pid_t start(const fs::path& installer, const std::vector<std::string>& arguments, int* output) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(pipe_ends[1], 1);
      close(pipe_ends[0]);
      close(pipe_ends[1]);
      const std::string error_file = (dir_ / "stderr").string();
      if (!freopen(error_file.c_str(), "w", stderr) || chdir((dir_ / "out").c_str()) != 0) _exit(126);
      unsetenv("JAXSFX_PASSWORD");
      std::vector<char*> argv{const_cast<char*>(installer.c_str())};
      for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(installer.c_str(), argv.data());
      _exit(127);
    }
    close(pipe_ends[1]);
    *output = pipe_ends[0];
    return pid;
  }
  static std::string read_line(int fd) {
    std::string line;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  // The exit code, or -1 when the process did not exit.
  static int wait_for(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::vector<std::string> tree() const {
    std::vector<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(dir_ / "out")) {
      std::string rel = fs::relative(e.path(), dir_ / "out").generic_string();
      out.push_back(e.is_directory() ? rel + "/" : rel);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path dir_;
};

TEST_F(Module, InstallsItsArchiveIntoTheCurrentFolder) {
  write("app/bin/tool", std::string(300000, 't'));
  write("app/empty", "");
  write("app/caf\xc3\xa9 \xe6\x97\xa5.txt", "unicode");
  write("app/locked.txt", "locked");
  fs::permissions(dir_ / "src/app/locked.txt", fs::perms::owner_read | fs::perms::group_read);
  const auto mtime = fs::last_write_time(dir_ / "src/app/bin/tool");
  pack("", "app");
  EXPECT_EQ(install(), 0) << read(dir_ / "stderr");
  EXPECT_EQ(tree(),
            (std::vector<std::string>{"app/", "app/bin/", "app/bin/tool", "app/caf\xc3\xa9 \xe6\x97\xa5.txt",
                                      "app/empty", "app/locked.txt"}));
  EXPECT_TRUE(read(dir_ / "out/app/bin/tool") == std::string(300000, 't'));
  EXPECT_EQ(read(dir_ / "out/app/caf\xc3\xa9 \xe6\x97\xa5.txt"), "unicode");
  EXPECT_EQ(fs::status(dir_ / "out/app/locked.txt").permissions() & fs::perms::owner_write, fs::perms::none);
  std::error_code error;
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(
                fs::last_write_time(dir_ / "out/app/bin/tool", error) - mtime)
                .count(),
            0);
  EXPECT_EQ(read(dir_ / "stdout"), "");  // silent
  // Without the silent switch each file gets a progress line.
  fs::remove_all(dir_ / "out");
  fs::create_directories(dir_ / "out");
  EXPECT_EQ(install(""), 0);
  // Names are shown with the system's separator.
  EXPECT_NE(read(dir_ / "stdout").find("Extracting app/bin/tool"), std::string::npos)
      << read(dir_ / "stdout");
}

// Packed data goes through the decoder, whose state carries from file to
// file in a solid archive.
TEST_F(Module, PackedAndSolidInstallers) {
  std::string text;
  for (int i = 0; i < 20000; i++) text += "line " + std::to_string(i * 7 % 1000) + "\n";
  std::string noise;
  for (uint32_t i = 0, x = 1; i < 70000; i++)
    noise += static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  write("app/text.txt", text);
  write("app/again.txt", text.substr(1000) + text.substr(0, 1000));
  write("app/noise.bin", noise);
  write("app/empty", "");
  for (const char* switches : {"-m3", "-m5 -s", "-m1 -s -pgood"}) {
    SCOPED_TRACE(switches);
    pack(switches, "app");
    fs::remove_all(dir_ / "out");
    fs::create_directories(dir_ / "out");
    EXPECT_EQ(install("-s", "JAXSFX_PASSWORD=good"), 0) << read(dir_ / "stderr");
    EXPECT_TRUE(read(dir_ / "out/app/text.txt") == text);
    EXPECT_TRUE(read(dir_ / "out/app/again.txt") == text.substr(1000) + text.substr(0, 1000));
    EXPECT_TRUE(read(dir_ / "out/app/noise.bin") == noise);
    EXPECT_TRUE(fs::exists(dir_ / "out/app/empty"));
  }
}

TEST_F(Module, HostileNamesStayInsideTheDestination) {
  write("payload", "p");
  pack(
      "-rawname:..\\\\..\\\\evil1=payload -rawname:/tmp/abs2=payload -rawname:C:\\\\x3=payload "
      "-rawname:a/../../b4=payload",
      "");
  EXPECT_EQ(install(), 0) << read(dir_ / "stderr");
  EXPECT_EQ(tree(), (std::vector<std::string>{"b4", "evil1", "tmp/", "tmp/abs2", "x3"}));
  EXPECT_FALSE(fs::exists(dir_ / "evil1"));
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "evil1"));
  EXPECT_FALSE(fs::exists("/tmp/abs2"));
}

TEST_F(Module, DamagedDataEndsWithCodeThreeAndLeavesNoFile) {
  write("a.txt", "first");
  write("b.txt", "second");
  pack("-Tbaddatacrc", "a.txt b.txt");
  EXPECT_EQ(install(), 3);
  EXPECT_EQ(tree(), std::vector<std::string>{"b.txt"});
  EXPECT_NE(read(dir_ / "stderr").find("CRC failed in a.txt"), std::string::npos) << read(dir_ / "stderr");
}

// A damaged or cut-short installer is refused before anything is made: no
// file and not even the destination folder. The sound installer it was made
// from installs as before.
TEST_F(Module, DamagedInstallerIsRefusedBeforeAnythingIsCreated) {
  for (int i = 0; i < 40; i++) {
    std::string data(5000, 0);
    for (uint32_t k = 0, x = 7u + static_cast<uint32_t>(i); k < data.size(); k++)
      data[k] = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    write("app/f" + std::to_string(10 + i) + ".bin", data);
  }
  pack("-m5 -s", "app");
  const std::string sound = read(dir_ / "setup");
  const size_t middle_name = sound.find("f30.bin", fs::file_size(JAXSFX_PATH));
  ASSERT_NE(middle_name, std::string::npos);
  std::string damaged_header = sound;
  damaged_header[middle_name + 1] ^= 0x01;
  const struct {
    const char* name;
    std::string installer;
    const char* message;
  } cases[] = {
      {"cut in the middle of a file's data", sound.substr(0, middle_name + 2000),
       "Unexpected end of archive"},
      {"a header CRC in the middle", damaged_header, "header is corrupt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir_ / "setup", std::ios::binary | std::ios::trunc) << c.installer;
    empty_output();
    EXPECT_EQ(install("-s --target ../dest"), 3);
    EXPECT_NE(read(dir_ / "stderr").find(c.message), std::string::npos) << read(dir_ / "stderr");
    EXPECT_FALSE(fs::exists(dir_ / "dest"));
    EXPECT_TRUE(tree().empty());
  }
  std::ofstream(dir_ / "setup", std::ios::binary | std::ios::trunc) << sound;
  EXPECT_EQ(install("-s --target ../dest"), 0) << read(dir_ / "stderr");
  EXPECT_EQ(read(dir_ / "stderr"), "");
  for (int i = 0; i < 40; i++) {
    const std::string name = "app/f" + std::to_string(10 + i) + ".bin";
    EXPECT_TRUE(read(dir_ / "dest" / name) == read(dir_ / "src" / name)) << name;
  }
}

// Before anything is made the room is checked: too little of it ends the
// run with code 5 and says what is needed and free; files the installation
// replaces give their room back. (Test builds take the free space from
// JAX_TEST_FREE_SPACE.)
TEST_F(Module, TooLittleRoomIsRefusedBeforeAnythingIsCreated) {
  write("app/big.bin", std::string(300000, 'b'));
  write("app/small.txt", std::string(1000, 's'));
  pack("", "app");
  EXPECT_EQ(install("-s --target ../dest", "JAX_TEST_FREE_SPACE=100000"), 5);
  EXPECT_EQ(read(dir_ / "stderr"),
            "Not enough free space in the destination folder: 293 KB needed, 97 KB free\n");
  EXPECT_FALSE(fs::exists(dir_ / "dest"));
  EXPECT_TRUE(tree().empty());
  // big.bin is there already (and kept): small.txt alone needs room.
  fs::create_directories(dir_ / "dest/app");
  std::ofstream(dir_ / "dest/app/big.bin", std::ios::binary) << std::string(300000, 'o');
  EXPECT_EQ(install("-s --target ../dest", "JAX_TEST_FREE_SPACE=100000"), 0) << read(dir_ / "stderr");
  EXPECT_EQ(read(dir_ / "dest/app/small.txt"), std::string(1000, 's'));
}

TEST_F(Module, WithoutAnArchiveEndsWithCodeOne) {
  ASSERT_EQ(std::system(("cp " JAXSFX_PATH " " + quote((dir_ / "setup").string())).c_str()), 0);
  EXPECT_EQ(install(), 1);
  EXPECT_TRUE(tree().empty());
}

// Names reach the terminal escaped, so that none can clear the screen or
// forge a line; on disk they are what the archive says. A blank is a name
// here. A second run keeps every file, says so per file, and says why
// nothing came out.
TEST_F(Module, NamesAreShownEscapedAndCreatedAsTheyAre) {
  write("payload", "p");
  const std::string names[] = {"a\x1b[2Jb.txt", "x\nExtracting evil", " "};
  std::string switches;
  for (const std::string& name : names) switches += quote("-rawname:" + name + "=payload") + " ";
  pack(switches, "");
  EXPECT_EQ(install(""), 0) << read(dir_ / "stderr");
  EXPECT_EQ(read(dir_ / "stdout"),
            "Extracting a\\x1B[2Jb.txt\nExtracting x\\x0AExtracting evil\nExtracting  \n"
            "Installed 3 files into " +
                (dir_ / "out").string() + "\n");
  for (const std::string& name : names) EXPECT_EQ(read(dir_ / "out" / name), "p") << name;

  EXPECT_EQ(install(""), 1);
  EXPECT_EQ(read(dir_ / "stdout"), "Skipping a\\x1B[2Jb.txt\nSkipping x\\x0AExtracting evil\nSkipping  \n");
  // The summary ends the error lines, in the terminal's own words.
  EXPECT_EQ(read(dir_ / "stderr"),
            "No files to extract\nErrors encountered while performing the operation\n"
            "The lines above say what went wrong\n");
}

// A name longer than the module's name buffers is refused, never cut into a
// shorter one; the refusal names it escaped.
TEST_F(Module, NameTooLongIsRefusedNotCut) {
  write("payload", "p");
  std::string path = "\x1b]0;t\x07";
  for (int i = 0; i < 100; i++) path += "abcdefghij/";
  path += "config.txt";
  pack(quote("-rawname:" + path + "=payload") + " -rawname:ok.txt=payload", "");
  EXPECT_EQ(install(), 9);
  EXPECT_EQ(tree(), std::vector<std::string>{"ok.txt"});
  const std::string errors = read(dir_ / "stderr");
  EXPECT_EQ(errors.find("Cannot create \\x1B]0;t\\x07abcdefghij/abcdefghij"), 0u) << errors;
  EXPECT_EQ(errors.find('\x1b'), std::string::npos);
}

TEST_F(Module, PasswordFromTheEnvironment) {
  write("secret.txt", "the secret data");
  // Without a password encrypted data is refused (code 1); encrypted headers
  // cannot even be read, which ends the run as a cancelled prompt does (255).
  for (const auto& [encryption, refused] : {std::pair{"-pgood", 1}, std::pair{"-hpgood", 255}}) {
    SCOPED_TRACE(encryption);
    pack(encryption, "secret.txt");
    const struct {
      const char* environment;
      int code;
      bool file;
    } cases[] = {{"JAXSFX_PASSWORD=good", 0, true}, {"JAXSFX_PASSWORD=bad", 3, false}, {"", refused, false}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.environment);
      fs::remove_all(dir_ / "out");
      fs::create_directories(dir_ / "out");
      EXPECT_EQ(install("", c.environment), c.code) << read(dir_ / "stderr");
      EXPECT_EQ(fs::exists(dir_ / "out/secret.txt"), c.file);
      if (c.file) {
        EXPECT_EQ(read(dir_ / "out/secret.txt"), "the secret data");
      }
      // The password itself never shows.
      EXPECT_EQ(read(dir_ / "stdout").find("good"), std::string::npos);
      EXPECT_EQ(read(dir_ / "stderr").find("good"), std::string::npos);
      EXPECT_EQ(read(dir_ / "stderr").find("=bad"), std::string::npos);
      // Only encrypted files failed: the summary blames the password, not
      // the download.
      if (c.code != 0 && std::string(encryption) == "-pgood") {
        EXPECT_NE(read(dir_ / "stderr").find("the password may be wrong"), std::string::npos)
            << read(dir_ / "stderr");
        EXPECT_EQ(read(dir_ / "stderr").find("fresh copy"), std::string::npos) << read(dir_ / "stderr");
      }
    }
  }
}

// Interrupted, terminated or hung up in the middle of a long file, the
// installer ends as a cancelled run (255) and leaves nothing behind: not the
// file under its name, and no half-written file under any other.
TEST_F(Module, SignalsCancelTheRunAndLeaveNoPartialFile) {
  std::string text;
  for (uint32_t i = 0, x = 7; text.size() < 1000000; i++) {
    text += "word" + std::to_string((x = x * 1103515245u + 12345u) >> 22) + (i % 12 == 11 ? "\n" : " ");
  }
  write("big.txt", text);
  pack("-m5", "big.txt");
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    empty_output();
    int output = -1;
    const pid_t pid = start(dir_ / "setup", {}, &output);
    ASSERT_GT(pid, 0);
    // The line comes right before the file is created and filled.
    EXPECT_EQ(read_line(output), "Extracting big.txt");
    kill(pid, signal_number);
    EXPECT_EQ(wait_for(pid), 255) << read(dir_ / "stderr");
    close(output);
    EXPECT_TRUE(tree().empty());
  }
}

// Killed outright while it writes a large file, the installer leaves no
// temporary file behind: the file has no name until its data is complete.
TEST_F(Module, KilledRunLeavesNoTemporaryFile) {
  std::string text;
  for (uint32_t i = 0, x = 7; text.size() < 4000000; i++) {
    text += "word" + std::to_string((x = x * 1103515245u + 12345u) >> 22) + (i % 12 == 11 ? "\n" : " ");
  }
  write("big.txt", text);
  pack("-m5", "big.txt");
  int output = -1;
  const pid_t pid = start(dir_ / "setup", {}, &output);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(read_line(output), "Extracting big.txt");
  // The moment the file is open in the destination (its descriptor names
  // the folder), while its data is written.
  const std::string destination = fs::canonical(dir_ / "out").string() + "/";
  const std::string descriptors = "/proc/" + std::to_string(pid) + "/fd";
  bool writing = false;
  for (int tries = 0; tries < 200000 && !writing; tries++) {
    std::error_code error;
    for (fs::directory_iterator it(descriptors, error), end; !error && it != end; it.increment(error))
      if (fs::read_symlink(it->path(), error).string().rfind(destination, 0) == 0) writing = true;
  }
  kill(pid, SIGKILL);
  EXPECT_EQ(wait_for(pid), -1);
  close(output);
  ASSERT_TRUE(writing) << "the file was never seen open";
  EXPECT_TRUE(tree().empty()) << testing::PrintToString(tree());
}

// A FIFO where the next volume belongs is no volume: the run does not wait
// on it (nor would a signal end such a wait) but ends at once as for a
// missing volume, leaving no file. The time limit makes a wait fail.
TEST_F(Module, FifoAtTheNextVolumeIsAMissingVolume) {
  const uint64_t volume_size = fs::file_size(JAXSFX_PATH) + 50000;
  std::string big(static_cast<size_t>(volume_size), 0);
  uint32_t x = 7;
  for (char& c : big) c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
  write("big.bin", big);
  const std::string command = "cd " + quote((dir_ / "src").string()) + " && " JAXPACK_PATH " a -m0 -v" +
                              std::to_string(volume_size) +
                              " -sfx'" JAXSFX_PATH "' ../setup big.bin >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  fs::remove(dir_ / "setup.part2.jax");
  ASSERT_EQ(mkfifo((dir_ / "setup.part2.jax").c_str(), 0600), 0);
  const std::string run = "cd " + quote((dir_ / "out").string()) +
                          " && timeout -k 1 10 ../setup.part1.sfx -s >../stdout 2>../stderr";
  const int status = std::system(run.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << read(dir_ / "stderr");
  EXPECT_NE(read(dir_ / "stderr").find("The required volume is absent"), std::string::npos)
      << read(dir_ / "stderr");
  EXPECT_TRUE(tree().empty()) << testing::PrintToString(tree());
}

// "setup | head -1": the reader of the progress lines goes away early; the
// installation goes on to the end.
TEST_F(Module, ClosedOutputPipeDoesNotStopTheInstallation) {
  std::vector<std::string> expected;
  std::string sources;
  for (int i = 0; i < 300; i++) {
    const std::string name = "a_rather_long_file_name_for_a_progress_line_" + std::to_string(i) + ".txt";
    write(name, std::to_string(i));
    expected.push_back(name);
    sources += " " + name;
  }
  std::sort(expected.begin(), expected.end());
  pack("", sources);
  int output = -1;
  const pid_t pid = start(dir_ / "setup", {}, &output);
  ASSERT_GT(pid, 0);
  EXPECT_NE(read_line(output).find("Extracting a_rather_long"), std::string::npos);
  close(output);
  EXPECT_EQ(wait_for(pid), 0) << read(dir_ / "stderr");
  EXPECT_EQ(tree(), expected);
}

// The installer's own path is no part of the command tail: stored as
// ".../x/s", or in a folder "s b", it is not silent.
TEST_F(Module, ProgramPathNeverSwitchesToSilent) {
  write("a.txt", "a");
  pack("", "a.txt");
  for (const char* folder : {"x", "s b"}) {
    SCOPED_TRACE(folder);
    fs::create_directories(dir_ / folder);
    fs::copy_file(dir_ / "setup", dir_ / folder / "s", fs::copy_options::overwrite_existing);
    for (const fs::path& path : {dir_ / folder / "s", fs::path("..") / folder / "s"}) {
      empty_output();
      int output = -1;
      const pid_t pid = start(path, {}, &output);
      ASSERT_GT(pid, 0);
      EXPECT_EQ(read_line(output), "Extracting a.txt") << path;
      close(output);
      EXPECT_EQ(wait_for(pid), 0) << read(dir_ / "stderr");
      EXPECT_EQ(tree(), std::vector<std::string>{"a.txt"});
    }
  }
  // A switch after it still counts.
  empty_output();
  EXPECT_EQ(install("/s"), 0);
  EXPECT_EQ(read(dir_ / "stdout"), "");
}

// A password from the environment that is no UTF-8 is refused, never
// replaced by characters that other byte strings map to as well: the
// archive's password here is what every such byte became before.
TEST_F(Module, PasswordThatIsNotUtf8IsRefused) {
  write("secret.txt", "the secret data");
  const std::string replacement = "\xef\xbf\xbdt\xef\xbf\xbd";  // U+FFFD t U+FFFD
  for (const auto& [encryption, refused] : {std::pair{"-p", 1}, std::pair{"-hp", 255}}) {
    SCOPED_TRACE(encryption);
    pack(std::string(encryption) + quote(replacement), "secret.txt");
    for (const char* bytes : {"\\351t\\351", "\\200t\\376", "\\303"}) {
      SCOPED_TRACE(bytes);
      empty_output();
      EXPECT_EQ(install("-s", std::string("JAXSFX_PASSWORD=\"$(printf '") + bytes + "')\""), refused);
      EXPECT_FALSE(fs::exists(dir_ / "out/secret.txt"));
      EXPECT_NE(read(dir_ / "stderr").find("JAXSFX_PASSWORD is not valid UTF-8"), std::string::npos)
          << read(dir_ / "stderr");
    }
    empty_output();
    EXPECT_EQ(install("-s", "JAXSFX_PASSWORD=" + quote(replacement)), 0) << read(dir_ / "stderr");
    EXPECT_EQ(read(dir_ / "out/secret.txt"), "the secret data");
  }
}

}  // namespace

// Installers whose comments carry scripts, run without a window: the
// script's Path chooses the destination, Overwrite answers the replace
// question, Silent makes the run quiet, and a license nobody can accept
// cancels the installation unless the silent switch skips it.
TEST_F(Module, ScriptsDriveTheInstallation) {
  write("app.txt", "new");
  const struct {
    const char* script;
    const char* arguments;
    int code;
    const char* file;      // where app.txt lands, relative to out
    const char* contents;  // what it holds afterwards ("old": kept)
    bool quiet;            // no progress lines
  } cases[] = {
      {"Path=.\\Sub\\Deeper\n", "", 0, "Sub/Deeper/app.txt", "new", false},
      {"Silent=1\n", "", 0, "app.txt", "new", true},
      {"Overwrite=1\n", "-s", 0, "old/app.txt", "new", true},
      {"Overwrite=2\n", "-s", 1, "old/app.txt", "old", true},
      {"License=Terms\n{\nYou agree.\n}\n", "", 255, "app.txt", nullptr, true},
      {"License=Terms\n{\nYou agree.\n}\n", "-s", 0, "app.txt", "new", true},
      {"TempMode=Go on?@Setup\n", "", 255, "app.txt", nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    write("comment.txt", c.script);
    pack("-zcomment.txt", "app.txt");
    empty_output();
    const std::string file = c.file;
    const bool into_old = file.rfind("old/", 0) == 0;
    if (into_old) {
      fs::create_directories(dir_ / "out/old");
      std::ofstream(dir_ / "out/old/app.txt") << "old";
    }
    const std::string arguments = c.arguments;
    if (into_old) {
      // The destination is the current folder: run inside out/old.
      const std::string command = "cd " + quote((dir_ / "out/old").string()) +
                                  " && env -u JAXSFX_PASSWORD ../../setup " + arguments +
                                  " >../../stdout 2>../../stderr";
      const int status = std::system(command.c_str());
      EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.code) << read(dir_ / "stderr");
    } else {
      EXPECT_EQ(install(arguments), c.code) << read(dir_ / "stderr");
    }
    if (c.contents) {
      EXPECT_EQ(read(dir_ / "out" / file), c.contents);
    } else {
      EXPECT_FALSE(fs::exists(dir_ / "out" / file));
    }
    if (c.quiet) {
      EXPECT_EQ(read(dir_ / "stdout"), "");
    }
    if (!c.quiet) {
      EXPECT_NE(read(dir_ / "stdout").find("Extracting app.txt"), std::string::npos);
    }
  }
}
