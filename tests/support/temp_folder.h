#pragma once
#include <string>

// A fresh, empty folder for one test, removed with everything in it when the
// object goes. It lies under $JAX_TEST_TMP when that is set, otherwise under
// the system's temporary folder.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder in the platform's own form, without a trailing separator.
  const std::string& path() const { return path_; }
  // path() + "\" + name: the file layer splits at "\" on every platform.
  std::string file(const std::string& name) const { return path_ + "\\" + name; }
  // Whole contents of a file in the folder, read without the file layer.
  std::string contents(const std::string& name) const;

 private:
  std::string path_;
};
