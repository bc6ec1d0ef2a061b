// The look over an installer before anything is made (archive/archive_survey.h)
// against the whole installation it precedes: a tree of 3,144 small files
// packed as installers are recommended to be (-m5 -s). The survey runs in
// this process over the installer's headers, best of 5 in thread CPU time;
// the installation runs as the module itself into an empty folder, best of 3
// in the child's CPU time (its own survey included). The survey should cost
// under 5 % of the installation: ratio = installation / survey, above 20.
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "archive/archive_reader.h"
#include "archive/archive_survey.h"
#include "bench/bench_support.h"
#include "crypt/crc32.h"

namespace {
namespace fs = std::filesystem;
using bench::children_cpu_seconds;
using bench::quote;
using bench::run;

constexpr int kFileCount = 3144;

// Text-like files of 100 bytes to 6 KB in 48 folders, as an application's
// tree of scripts, settings and documents.
void write_tree(const fs::path& root) {
  static const char* const words[] = {"value", "the",   "return", "config", "index", "of",   "window",
                                      "name",  "files", "static", "module", "to",    "path", "install"};
  uint32_t seed = 12345;
  for (int i = 0; i < kFileCount; i++) {
    const fs::path folder = root / ("part" + std::to_string(i % 48));
    fs::create_directories(folder);
    seed = seed * 1664525u + 1013904223u;
    const size_t size = 100 + (seed >> 8) % 6000;
    std::string text;
    while (text.size() < size) {
      seed = seed * 1664525u + 1013904223u;
      text += words[(seed >> 16) % (sizeof(words) / sizeof(words[0]))];
      text += (seed >> 12) % 9 == 0 ? "\n" : " ";
    }
    std::ofstream(folder / ("file" + std::to_string(i) + ".txt"), std::ios::binary) << text;
  }
}
}  // namespace

int main() {
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  const fs::path build = exe.parent_path().parent_path();
  const fs::path jaxsfx = build / "shell" / "jaxsfx";
  const fs::path jaxpack = build / "tools" / "jaxpack" / "jaxpack";
  if (!fs::exists(jaxsfx) || !fs::exists(jaxpack)) {
    std::fprintf(stderr, "install_survey: build jaxsfx and jaxpack first\n");
    return 1;
  }
  const fs::path work = build / "bench" / "install_survey_work";
  fs::remove_all(work);
  write_tree(work / "src" / "app");
  if (run("cd " + quote(work / "src") + " && " + quote(jaxpack) + " a -m5 -s -sfx" + quote(jaxsfx) +
          " ../setup app >/dev/null") != 0) {
    std::fprintf(stderr, "install_survey: could not build the installer\n");
    fs::remove_all(work);
    return 1;
  }
  const std::string installer = (work / "setup").string();

  build_crc32_table();
  bool sound = true;
  int64_t files = 0;
  const double survey = bench::best_seconds(5, [&] {
    ArchiveSurvey result;
    char password[kArchivePasswordSize] = {};
    sound = survey_archive(installer.c_str(), password, &result) == SurveyVerdict::sound && sound;
    files = result.file_count;
  });

  double install = 1e30;
  for (int i = 0; i < 3; i++) {
    fs::remove_all(work / "out");
    fs::create_directories(work / "out");
    const double start = children_cpu_seconds();
    if (run("cd " + quote(work / "out") + " && " + quote(installer) + " -s") != 0) sound = false;
    const double took = children_cpu_seconds() - start;
    if (took < install) install = took;
  }
  if (run("diff -r " + quote(work / "src" / "app") + " " + quote(work / "out" / "app") + " >/dev/null") != 0)
    sound = false;
  fs::remove_all(work);
  if (!sound || files != kFileCount) {
    std::fprintf(stderr, "install_survey: the survey or the installation failed (%lld files)\n",
                 static_cast<long long>(files));
    return 1;
  }
  std::printf("install_survey: %d files; the survey takes %.2f %% of the installation (goal: under 5 %%)\n",
              kFileCount, 100.0 * survey / install);
  bench::print_time("install_survey_ms", survey * 1000.0, install * 1000.0);
  return 0;
}
