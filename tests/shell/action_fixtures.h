/*
 * Test helpers that change process-wide state for one test and put it back on destruction, plus
 * byte-for-byte file writing and reading. Each scoped class saves the old value in its constructor
 * and restores it in its destructor, so copying is deleted to keep a single restore.
 */
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/process.h"

// The current folder changed for one test and put back afterwards.
class ScopedCurrentFolder {
 public:
  explicit ScopedCurrentFolder(const std::filesystem::path& folder)
      : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~ScopedCurrentFolder() {
    // The error code overload is used because a destructor must not throw.
    std::error_code ignored;
    std::filesystem::current_path(saved_, ignored);
  }
  ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
  ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

 private:
  std::filesystem::path saved_;
};

// An environment variable set (or, with null, removed) for one test.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    // A variable that was unset leaves saved_ empty, so the destructor removes it rather than
    // setting it to an empty value.
    if (const char* old = std::getenv(name)) saved_ = old;
    set(value);
  }
  ~ScopedEnvironment() { set(saved_ ? saved_->c_str() : nullptr); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  void set(const char* value) {
#ifdef _WIN32
    // An empty value makes _putenv_s remove the variable from the C runtime's copy.
    _putenv_s(name_.c_str(), value ? value : "");
    // The environment block the system reads (GetTempPath, started programs).
    platform::set_environment(name_.c_str(), value);
#else
    if (value)
      setenv(name_.c_str(), value, 1);
    else
      unsetenv(name_.c_str());
#endif
  }
  std::string name_;
  std::optional<std::string> saved_;
};

inline void write_text_file(const std::filesystem::path& path, const std::string& text) {
  // Binary mode writes line endings unchanged, and the temporary stream closes at the end of the
  // statement.
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_text_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file in binary mode, and a missing file gives an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
