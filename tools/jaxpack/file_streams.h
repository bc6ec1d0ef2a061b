#pragma once
#include <cstdio>
#include <string>

#include "tools/jaxpack/byte_streams.h"

namespace jaxpack {

// A file on disk as the data of an archived file.
class FileSource : public DataSource {
 public:
  explicit FileSource(const std::string& path);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  bool is_open() const { return file_ != nullptr; }
  bool rewind() override;
  bool read(uint8_t* buffer, size_t capacity, size_t& got) override;
  // Size and modification time as they were when the file was opened.
  uint64_t expected_size() const override { return opened_.size; }
  bool changed() const override;

 private:
  struct Stamp {
    uint64_t size = 0;
    long long seconds = 0;
    long nanoseconds = 0;
    bool operator==(const Stamp&) const = default;
  };
  bool stamp(Stamp& out) const;

  std::FILE* file_;
  Stamp opened_;
};

// The output file. Closing reports whether everything reached the disk.
class FileSink : public ByteSink {
 public:
  explicit FileSink(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {}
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

// Reads a whole file; false when it cannot be read.
bool read_whole_file(const std::string& path, std::vector<uint8_t>& out);

}  // namespace jaxpack
