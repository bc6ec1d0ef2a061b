// An installer that jaxpack builds with a message catalogue, run: the
// module's lines come out in the catalogue's language.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "shell/message_catalogue.h"
#include "tests/support/temp_folder.h"

namespace {
namespace fs = std::filesystem;

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// In a fresh folder: src/a.txt, jaxpack's template with the record of
// message 101 ("Extracting %s") set to translation (the template as it is
// when empty), an installer with it, and one run of the installer in out
// (not silent: one line per file).
class TranslatedInstaller {
 public:
  explicit TranslatedInstaller(const std::string& translation) {
    const fs::path dir = folder_.path();
    fs::create_directories(dir / "src");
    fs::create_directories(dir / "out");
    std::ofstream(dir / "src" / "a.txt") << "content";
    EXPECT_EQ(run(JAXPACK_PATH " catalogue template > '" + (dir / "catalogue.txt").string() + "'"), 0);
    std::string catalogue = read(dir / "catalogue.txt");
    if (!translation.empty()) {
      char key[9];
      translation_key(kKindString, nullptr, "Extracting %s", key);
      const std::string english = std::string(key) + "=\"Extracting %s\"";
      const size_t at = catalogue.find(english);
      EXPECT_NE(at, std::string::npos);
      if (at != std::string::npos)
        catalogue.replace(at, english.size(), std::string(key) + "=\"" + translation + "\"");
      std::ofstream(dir / "catalogue.txt", std::ios::binary) << catalogue;
    }
    const std::string pack = "cd '" + (dir / "src").string() +
                             "' && " JAXPACK_PATH " a -sfx" JAXSFX_PATH
                             " -cat../catalogue.txt ../setup a.txt >/dev/null";
    EXPECT_EQ(run(pack), 0) << pack;
    exit_code =
        run("cd '" + (dir / "out").string() + "' && env -u JAXSFX_PASSWORD ../setup >../stdout 2>../stderr");
    output = read(dir / "stdout");
    contents = read(dir / "out" / "a.txt");
  }

  int exit_code = -1;
  std::string output;
  std::string contents;

 private:
  TempFolder folder_;
};

class CatalogueInstaller : public testing::Test {
 protected:
  void SetUp() override {}
};

TEST_F(CatalogueInstaller, UnchangedTemplateKeepsTheEnglishLines) {
  TranslatedInstaller installer("");
  EXPECT_EQ(installer.exit_code, 0);
  EXPECT_EQ(installer.contents, "content");
  // The line per file, then the closing line.
  EXPECT_EQ(installer.output.rfind("Extracting a.txt\nInstalled 1 files into ", 0), 0u) << installer.output;
}

TEST_F(CatalogueInstaller, TranslatedRecordChangesTheLine) {
  TranslatedInstaller installer("Entpacke %s");
  EXPECT_EQ(installer.exit_code, 0);
  EXPECT_EQ(installer.contents, "content");
  EXPECT_EQ(installer.output.rfind("Entpacke a.txt\nInstalled 1 files into ", 0), 0u) << installer.output;
}

}  // namespace
