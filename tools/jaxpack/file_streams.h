#pragma once
#include <cstdio>
#include <string>

#include "tools/jaxpack/byte_streams.h"

namespace jaxpack {

// A file on disk as the data of an archived file. Only a regular file
// opens: a FIFO, socket or device would block or never end, so the file is
// opened without waiting and refused unless it is regular.
class FileSource : public DataSource {
 public:
  explicit FileSource(const std::string& path);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  bool is_open() const { return file_ != nullptr; }
  // Why the file did not open, for messages.
  const std::string& open_error() const { return open_error_; }
  bool rewind() override;
  bool read(uint8_t* buffer, size_t capacity, size_t& got) override;
  // Size as it was when the file was opened.
  uint64_t expected_size() const override { return opened_.size; }
  // Size, modification time or change time differ from when the file was
  // opened. The change time catches what the other two miss: a write in
  // place that keeps the size and puts the old modification time back.
  bool changed() const override;
  // Hands the open file to the caller, who closes it.
  std::FILE* release() {
    std::FILE* file = file_;
    file_ = nullptr;
    return file;
  }

 private:
  struct Stamp {
    uint64_t size = 0;
    long long seconds = 0;
    long nanoseconds = 0;
    long long change_seconds = 0;
    long change_nanoseconds = 0;
    bool operator==(const Stamp&) const = default;
  };
  bool stamp(Stamp& out) const;

  std::FILE* file_ = nullptr;
  std::string open_error_;
  Stamp opened_;
};

// The output file. Closing reports whether everything reached the disk.
class FileSink : public ByteSink {
 public:
  explicit FileSink(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {}
  // Takes over an open file.
  explicit FileSink(std::FILE* file) : file_(file) {}
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  bool is_open() const { return file_ != nullptr; }
  bool write(const uint8_t* data, size_t size) override;
  bool seekable() const override { return file_ != nullptr; }
  uint64_t position() const override;
  bool seek(uint64_t at) override;
  bool truncate() override;
  bool close();

 private:
  std::FILE* file_;
};

// Reads a whole regular file; false when it cannot be read, with error (when
// given) saying why.
bool read_whole_file(const std::string& path, std::vector<uint8_t>& out, std::string* error = nullptr);

// "path: the system's reason" for the errno value given.
std::string system_error_text(const std::string& path, int error_number);

}  // namespace jaxpack
