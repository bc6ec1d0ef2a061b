#include "tools/jaxpack/file_streams.h"

namespace jaxpack {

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
