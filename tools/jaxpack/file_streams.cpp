#include "tools/jaxpack/file_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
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
  if (!file_) open_error_ = system_error_text(path, errno);
}
#else
FileSource::FileSource(const std::string& path) {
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
    file_ = ::fdopen(fd, "rb");
    if (file_) return;
    open_error_ = system_error_text(path, errno);
  }
  ::close(fd);
}
#endif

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

bool FileSink::close() {
  if (!file_) return false;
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
