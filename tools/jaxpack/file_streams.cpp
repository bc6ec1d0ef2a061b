#include "tools/jaxpack/file_streams.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#if defined(_WIN32)
#include <io.h>
#endif

namespace jaxpack {

FileSource::FileSource(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {
  if (file_ && !stamp(opened_)) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

bool FileSource::stamp(Stamp& out) const {
  struct stat info {};
  if (fstat(fileno(file_), &info) != 0) return false;
  out.size = static_cast<uint64_t>(info.st_size);
#if defined(_WIN32)
  out.seconds = static_cast<long long>(info.st_mtime);
#else
  out.seconds = static_cast<long long>(info.st_mtim.tv_sec);
  out.nanoseconds = static_cast<long>(info.st_mtim.tv_nsec);
#endif
  return true;
}

bool FileSource::changed() const {
  Stamp now;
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
  const off_t at = file_ ? ftello(file_) : -1;
  return at < 0 ? 0 : static_cast<uint64_t>(at);
}

bool FileSink::seek(uint64_t at) { return file_ && fseeko(file_, static_cast<off_t>(at), SEEK_SET) == 0; }

bool FileSink::truncate() {
  if (!file_ || std::fflush(file_) != 0) return false;
#if defined(_WIN32)
  return _chsize_s(_fileno(file_), static_cast<long long>(position())) == 0;
#else
  return ftruncate(fileno(file_), static_cast<off_t>(position())) == 0;
#endif
}

bool FileSink::close() {
  if (!file_) return false;
  const bool ok = std::fclose(file_) == 0;
  file_ = nullptr;
  return ok;
}

bool read_whole_file(const std::string& path, std::vector<uint8_t>& out) {
  FileSource source(path);
  if (!source.is_open()) return false;
  out.clear();
  uint8_t buffer[1 << 14];
  size_t got = 0;
  do {
    if (!source.read(buffer, sizeof buffer, got)) return false;
    out.insert(out.end(), buffer, buffer + got);
  } while (got > 0);
  return true;
}

}  // namespace jaxpack
