/*
 * Opens input files for reading only when they are regular files, notes their size and times at
 * open so later changes can be detected, and writes the output through stdio with seek and
 * truncate. FileSource tries to open; the caller checks is_open() and open_error() before reading.
 * FileSink reports failures from each write, seek, truncate and close. read_whole_file combines
 * the two steps of opening and reading a whole file for small inputs.
 */
#include "tools/jaxpack/file_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <cerrno>
#include <cstring>

namespace jaxpack {

std::string system_error_text(const std::string& path, int error_number) {
  return path + ": " + std::strerror(error_number);
}

#ifdef _WIN32
// Windows builds of the writer serve tests only; they read plain files.
FileSource::FileSource(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {
  // fopen sets errno on failure, and the message is built from it at once, before any other call
  // can change it.
  if (!file_) {
    open_error_ = system_error_text(path, errno);
  } else if (!stamp(opened_)) {
    open_error_ = system_error_text(path, errno);
    std::fclose(file_);
    file_ = nullptr;
  }
}
#else
FileSource::FileSource(const std::string& path) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, so such a path reaches the
  // S_ISREG test below instead of hanging; O_CLOEXEC keeps the descriptor out of child processes.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    open_error_ = system_error_text(path, errno);
    return;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    open_error_ = system_error_text(path, errno);
  } else if (!S_ISREG(info.st_mode)) {
    open_error_ = path + ": not a regular file";
  } else {
    // Reading a regular file never waits for a writer; the flag is cleared
    // anyway, so that reads behave as on any opened file.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // On success the FILE owns the descriptor and fclose releases it; on failure the descriptor is
    // still ours and is closed below.
    file_ = ::fdopen(fd, "rb");
    if (file_) {
      stamp(opened_);  // fstat worked on this descriptor a moment ago
      return;
    }
    open_error_ = system_error_text(path, errno);
  }
  ::close(fd);
}
#endif

bool FileSource::stamp(Stamp& out) const {
  struct stat info {};
  if (fstat(fileno(file_), &info) != 0) return false;
  out.size = static_cast<uint64_t>(info.st_size);
#if defined(_WIN32)
  // Windows keeps whole seconds only; the nanosecond and change-time fields stay 0 on both sides
  // of the comparison.
  out.seconds = static_cast<long long>(info.st_mtime);
#else
  out.seconds = static_cast<long long>(info.st_mtim.tv_sec);
  out.nanoseconds = static_cast<long>(info.st_mtim.tv_nsec);
  out.change_seconds = static_cast<long long>(info.st_ctim.tv_sec);
  out.change_nanoseconds = static_cast<long>(info.st_ctim.tv_nsec);
#endif
  return true;
}

bool FileSource::changed() const {
  Stamp now;
  // A closed file or a failed fstat counts as changed, so an unknown state is never taken for
  // unchanged.
  return !file_ || !stamp(now) || !(now == opened_);
}

FileSource::~FileSource() {
  if (file_) std::fclose(file_);
}

bool FileSource::rewind() { return file_ && std::fseek(file_, 0, SEEK_SET) == 0; }

bool FileSource::read(uint8_t* buffer, size_t capacity, size_t& got) {
  got = file_ ? std::fread(buffer, 1, capacity, file_) : 0;
  return file_ && !std::ferror(file_);
}

FileSink::~FileSink() { close(); }

bool FileSink::write(const uint8_t* data, size_t size) {
  if (size == 0) return file_ != nullptr;  // data may be null then
  return file_ && std::fwrite(data, 1, size, file_) == size;
}

uint64_t FileSink::position() const {
  // ftello and off_t allow positions past 2 GiB; a failure reads as position 0.
  const off_t at = file_ ? ftello(file_) : -1;
  return at < 0 ? 0 : static_cast<uint64_t>(at);
}

bool FileSink::seek(uint64_t at) { return file_ && fseeko(file_, static_cast<off_t>(at), SEEK_SET) == 0; }

bool FileSink::truncate() {
  // The buffer is flushed first so that everything written lies in the file before it is cut at
  // the current position.
  if (!file_ || std::fflush(file_) != 0) return false;
#if defined(_WIN32)
  return _chsize_s(_fileno(file_), static_cast<long long>(position())) == 0;
#else
  return ftruncate(fileno(file_), static_cast<off_t>(position())) == 0;
#endif
}

bool FileSink::close() {
  if (!file_) return false;
  // fclose flushes what is still buffered, so its result covers the last writes; file_ is cleared
  // either way, so a later close, such as the destructor's, returns false.
  const bool ok = std::fclose(file_) == 0;
  file_ = nullptr;
  return ok;
}

bool read_whole_file(const std::string& path, std::vector<uint8_t>& out, std::string* error) {
  FileSource source(path);
  if (!source.is_open()) {
    if (error) *error = source.open_error();
    return false;
  }
  out.clear();
  uint8_t buffer[1 << 14];
  size_t got = 0;
  // The loop ends at the first read that returns no bytes, which is end of file, after that read's
  // bytes (none) are appended.
  do {
    if (!source.read(buffer, sizeof buffer, got)) {
      if (error) *error = system_error_text(path, errno);
      return false;
    }
    out.insert(out.end(), buffer, buffer + got);
  } while (got > 0);
  return true;
}

}  // namespace jaxpack
