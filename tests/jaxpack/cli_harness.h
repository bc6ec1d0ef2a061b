#pragma once
// Runs the jaxpack program in a scratch folder of its own per test.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace jaxpack_test {
namespace fs = std::filesystem;

class JaxpackRun : public testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("JAX_TEST_TMP");
    dir_ = fs::path(tmp ? tmp : fs::temp_directory_path().string()) /
           ("jaxpack-cli-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write(const fs::path& relative, const std::string& content) {
    fs::create_directories((dir_ / relative).parent_path());
    std::ofstream(dir_ / relative, std::ios::binary) << content;
  }

  std::vector<uint8_t> read(const fs::path& relative) const {
    std::ifstream in(dir_ / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // The exit code; what the program printed (stdout and stderr) lands in
  // output_. environment: "NAME=value " prefixes for the shell.
  int run(const std::string& arguments, const std::string& environment = "") {
    return run_program(JAXPACK_PATH, arguments, environment);
  }

  // The same for another program (a copy of jaxpack, an installer).
  int run_program(const std::string& program, const std::string& arguments,
                  const std::string& environment = "") {
    const std::string command = "cd '" + dir_.string() + "' && " + environment + "'" + program + "' " +
                                arguments + " >output.txt 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    const std::vector<uint8_t> out = read("output.txt");
    output_.assign(out.begin(), out.end());
    fs::remove(dir_ / "output.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  bool printed(const std::string& text) const { return output_.find(text) != std::string::npos; }

  fs::path dir_;
  std::string output_;
};

}  // namespace jaxpack_test
