#pragma once
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "runtime/error_reports.h"
#include "runtime/heap_memory.h"

// The growth step shared by every growable array. Raises length by n and,
// when the block is too small, reallocates it to capacity + capacity / 4 + 32
// elements (or to length when that is still short). Running out of memory,
// or a length that no longer fits the signed 32-bit count or the address
// space, ends the process with "Not enough memory" (exit code 8); a caller's
// size arithmetic that wrapped around therefore cannot shrink or corrupt the
// array. Returns the (possibly moved) block.
void* grow_array_block(void* block, int32_t& length, int32_t& capacity, int32_t n, size_t element_size);
// A block of exactly n elements (none for 0), with the same failure rule.
void* allocate_array_block(int32_t n, size_t element_size);

// A heap array of plain values with a signed 32-bit length and capacity.
// Not copyable (it owns its block); moving hands the block over.
template <typename T>
class GrowableArray {
  static_assert(std::is_trivially_copyable_v<T>, "elements are moved with realloc");

 public:
  GrowableArray() = default;
  // Exactly n elements allocated and in use (their values are undefined).
  explicit GrowableArray(int32_t n)
      : data_(static_cast<T*>(allocate_array_block(n, sizeof(T)))), length_(n), capacity_(n) {}
  ~GrowableArray() { mem_free(data_); }

  GrowableArray(const GrowableArray&) = delete;
  GrowableArray& operator=(const GrowableArray&) = delete;
  GrowableArray(GrowableArray&& other) noexcept
      : data_(other.data_), length_(other.length_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.length_ = other.capacity_ = 0;
  }
  GrowableArray& operator=(GrowableArray&& other) noexcept {
    if (this != &other) {
      reset();
      data_ = other.data_;
      length_ = other.length_;
      capacity_ = other.capacity_;
      other.data_ = nullptr;
      other.length_ = other.capacity_ = 0;
    }
    return *this;
  }

  T* data() { return data_; }
  const T* data() const { return data_; }
  int32_t length() const { return length_; }
  int32_t capacity() const { return capacity_; }
  T& operator[](int32_t i) { return data_[i]; }
  const T& operator[](int32_t i) const { return data_[i]; }

  void grow(int32_t n) { data_ = static_cast<T*>(grow_array_block(data_, length_, capacity_, n, sizeof(T))); }

  // Shrinking keeps the block, so a buffer reused for many headers settles
  // at its largest size instead of reallocating every time.
  void set_length(int32_t n) {
    if (n < 0) fatal_out_of_memory();  // a size that wrapped around
    if (capacity_ < n) {
      grow(n - length_);
    } else {
      length_ = n;
    }
  }

  void push(T value) {
    grow(1);
    data_[length_ - 1] = value;
  }

  void reset() {
    mem_free(data_);
    data_ = nullptr;
    length_ = capacity_ = 0;
  }

  void assign(const GrowableArray& other) {
    if (this == &other) return;
    reset();
    set_length(other.length_);
    if (other.length_ > 0) std::memcpy(data_, other.data_, sizeof(T) * other.length_);
  }

 private:
  T* data_ = nullptr;
  int32_t length_ = 0;
  int32_t capacity_ = 0;
};

// Raw bytes: header data, comment text, the narrow texts of a TextList.
class ByteBuffer : public GrowableArray<uint8_t> {
 public:
  using GrowableArray::GrowableArray;
  char* text() { return reinterpret_cast<char*>(data()); }
  const char* text() const { return reinterpret_cast<const char*>(data()); }
};

// UTF-16 units; capacity is counted in units.
using WideBuffer = GrowableArray<char16_t>;

// 32-bit offsets into another array.
using OffsetArray = GrowableArray<uint32_t>;
