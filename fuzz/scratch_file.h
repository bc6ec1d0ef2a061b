#pragma once
// Targets whose code under test reads a file write their input into a folder
// of the process's own (fuzzers and test programs run side by side), under
// the system's temporary folder, removed when the process ends. Each target
// names its file after itself: the replay test program runs them all.
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

inline std::string scratch_file(const char* name) {
  struct Folder {
    std::filesystem::path path;
    Folder() {
      std::error_code error;
      const std::filesystem::path root = std::filesystem::temp_directory_path(error);
      std::random_device random;
      // create_directory makes a new folder or fails: the first name no other
      // process holds wins.
      for (int tries = 0; tries < 1000; tries++) {
        path = root / ("jax-fuzz-" + std::to_string(random()));
        if (std::filesystem::create_directory(path, error)) return;
      }
    }
    ~Folder() {
      std::error_code error;
      std::filesystem::remove_all(path, error);
    }
  };
  static const Folder folder;
  return (folder.path / name).string();
}
