#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace jaxpack {

// Where archive bytes go.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual bool write(const uint8_t* data, size_t size) = 0;
};

// Where a file's data comes from. The writer reads it twice: once for its
// size and CRC, which precede the data in the archive, and once to copy it.
class DataSource {
 public:
  virtual ~DataSource() = default;
  virtual bool rewind() = 0;
  // Fills up to capacity bytes; got = 0 at the end. False on a read error.
  virtual bool read(uint8_t* buffer, size_t capacity, size_t& got) = 0;
};

class MemorySink : public ByteSink {
 public:
  bool write(const uint8_t* data, size_t size) override {
    bytes.insert(bytes.end(), data, data + size);
    return true;
  }
  std::vector<uint8_t> bytes;
};

class MemorySource : public DataSource {
 public:
  explicit MemorySource(std::vector<uint8_t> data) : data_(std::move(data)) {}
  bool rewind() override {
    pos_ = 0;
    return true;
  }
  bool read(uint8_t* buffer, size_t capacity, size_t& got) override {
    got = data_.size() - pos_ < capacity ? data_.size() - pos_ : capacity;
    for (size_t i = 0; i < got; i++) buffer[i] = data_[pos_ + i];
    pos_ += got;
    return true;
  }

 private:
  std::vector<uint8_t> data_;
  size_t pos_ = 0;
};

}  // namespace jaxpack
