#pragma once
#include <memory>
#include <string>

#include "tools/jaxpack/file_streams.h"

namespace jaxpack {

// An output file that replaces a file of its name only once it is complete:
// it is written under a temporary name in the same folder and renamed to
// its final name by commit(). Until then, and after any failure, a file of
// the final name stays as it was; the temporary file is removed unless
// committed.
class PendingFile {
 public:
  explicit PendingFile(std::string final_name) : final_name_(std::move(final_name)) {}
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Creates the temporary file; false with error set.
  bool create(std::string& error);
  ByteSink& sink() { return *sink_; }
  // Closes the temporary file; false (error set) when not all reached it.
  bool close(std::string& error);
  // Puts the closed file in place of the final name.
  bool commit(std::string& error);
  // Removes the temporary file.
  void discard();

  const std::string& final_name() const { return final_name_; }

 private:
  std::string final_name_;
  std::string temporary_name_;
  // Keeps a signal that ends the run from leaving the temporary file.
  int signal_guard_ = -1;
  std::unique_ptr<FileSink> sink_;
};

}  // namespace jaxpack
