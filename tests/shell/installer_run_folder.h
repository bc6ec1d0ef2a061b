#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// A fresh, empty folder for one test's installer runs: under JAX_TEST_TMP
// (or the system's temporary folder), named by kind, process and test.
inline std::filesystem::path fresh_run_folder(const std::string& kind) {
  namespace fs = std::filesystem;
  const char* tmp = std::getenv("JAX_TEST_TMP");
  const fs::path dir = fs::path(tmp ? tmp : fs::temp_directory_path().string()) /
                       (kind + "-" + std::to_string(::getpid()) + "-" +
                        testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}
