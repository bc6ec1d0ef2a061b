#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace jaxpack {

// Where archive bytes go.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual bool write(const uint8_t* data, size_t size) = 0;
  // A sink that can go back lets the writer stream a file's data and fill
  // in the header before it (sizes, CRC) afterwards. position is where the
  // next write goes; seek moves there (at most to the end), and later
  // writes overwrite what was written.
  virtual bool seekable() const { return false; }
  virtual uint64_t position() const { return 0; }
  virtual bool seek(uint64_t) { return false; }
  // Drops what lies beyond the position.
  virtual bool truncate() { return true; }
};

// Where a file's data comes from. The writer reads it once, from the start
// (rewind), and knows its size beforehand.
class DataSource {
 public:
  virtual ~DataSource() = default;
  virtual bool rewind() = 0;
  // Fills up to capacity bytes; got = 0 at the end. False on a read error.
  virtual bool read(uint8_t* buffer, size_t capacity, size_t& got) = 0;
  // The size as the data was opened: the writer reads no more than this.
  virtual uint64_t expected_size() const = 0;
  // Whether the data's size or time changed since it was opened.
  virtual bool changed() const { return false; }
};

class MemorySink : public ByteSink {
 public:
  bool write(const uint8_t* data, size_t size) override {
    const size_t overwritten = std::min(size, bytes.size() - pos_);
    std::copy(data, data + overwritten, bytes.begin() + static_cast<std::ptrdiff_t>(pos_));
    bytes.insert(bytes.end(), data + overwritten, data + size);
    pos_ += size;
    return true;
  }
  bool seekable() const override { return true; }
  uint64_t position() const override { return pos_; }
  bool seek(uint64_t at) override {
    if (at > bytes.size()) return false;
    pos_ = static_cast<size_t>(at);
    return true;
  }
  bool truncate() override {
    bytes.resize(pos_);
    return true;
  }
  std::vector<uint8_t> bytes;

 private:
  size_t pos_ = 0;
};

class MemorySource : public DataSource {
 public:
  explicit MemorySource(std::vector<uint8_t> data) : data_(std::move(data)) {}
  bool rewind() override {
    pos_ = 0;
    return true;
  }
  uint64_t expected_size() const override { return data_.size(); }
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
