/*
 * Writes an output file under a temporary name beside its final name and renames it into place
 * only on commit. The order is create, writing through sink(), close, then commit; discard, also
 * run by the destructor, closes and removes whatever temporary file is still named and releases
 * the signal guard. commit clears the temporary name first, so the destructor's discard cannot
 * remove the committed file.
 */
#include "tools/jaxpack/pending_file.h"

#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/jaxpack/signal_cleanup.h"

namespace jaxpack {

PendingFile::~PendingFile() { discard(); }

#ifdef _WIN32
// Windows builds of the writer serve tests only: one fixed temporary name,
// and the old file removed just before the new one takes its place.
bool PendingFile::create(std::string& error) {
  discard();
  temporary_name_ = final_name_ + ".jaxpack-tmp";
  std::FILE* file = std::fopen(temporary_name_.c_str(), "wb");
  if (!file) {
    error = "cannot create " + system_error_text(final_name_, errno);
    temporary_name_.clear();
    return false;
  }
  sink_ = std::make_unique<FileSink>(file);
  return true;
}
#else
bool PendingFile::create(std::string& error) {
  discard();
  // The trailing X's are replaced in place by the chosen name, so the template must be a writable,
  // zero-terminated buffer.
  std::vector<char> name(final_name_.begin(), final_name_.end());
  for (const char c : std::string(".jaxpack-XXXXXX")) name.push_back(c);
  name.push_back(0);
  const int fd = create_guarded_temporary(name.data(), signal_guard_);
  if (fd < 0) {
    error = "cannot create " + system_error_text(final_name_, errno);
    return false;
  }
  // The name is taken only after creation succeeded, so a failed create leaves discard nothing to
  // remove.
  temporary_name_ = name.data();
  // mkstemp keeps the file private; the archive gets the mode a newly
  // created file would.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    error = "cannot create " + system_error_text(final_name_, errno);
    ::close(fd);
    // The descriptor is closed already; discard still removes the file by name and releases the
    // guard.
    discard();
    return false;
  }
  sink_ = std::make_unique<FileSink>(file);
  return true;
}
#endif

bool PendingFile::close(std::string& error) {
  // A failing close means buffered bytes did not all reach the file, and errno is taken from that
  // failure.
  if (!sink_ || !sink_->close()) {
    error = "cannot write " + system_error_text(final_name_, errno);
    return false;
  }
  return true;
}

bool PendingFile::commit(std::string& error) {
  // Nothing created, or already committed: false without an error text.
  if (temporary_name_.empty()) return false;
#ifdef _WIN32
  // On Windows rename fails when the target exists, so the old file goes first.
  std::remove(final_name_.c_str());
#endif
  if (std::rename(temporary_name_.c_str(), final_name_.c_str()) != 0) {
    error = "cannot put the new file in place: " + system_error_text(final_name_, errno);
    return false;
  }
  // Clearing the name before releasing the guard keeps discard from removing the file now under
  // its final name.
  temporary_name_.clear();
  release_temporary_file(signal_guard_);
  signal_guard_ = -1;
  return true;
}

void PendingFile::discard() {
  if (sink_) sink_->close();
  sink_.reset();
  if (!temporary_name_.empty()) std::remove(temporary_name_.c_str());
  temporary_name_.clear();
  release_temporary_file(signal_guard_);
  signal_guard_ = -1;
}

}  // namespace jaxpack
