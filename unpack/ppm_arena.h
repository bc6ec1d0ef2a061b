#pragma once
#include <cstdint>
#include <cstring>

// The PPM model's memory: one block holding the text area (the raw history
// bytes that stand in for contexts not yet created) from the low end and the
// units area (contexts and symbol arrays in 12-byte units) from the high end,
// with free lists in 38 size classes of 1 to 128 units.
//
// Everything inside refers to everything else by 32-bit byte offsets from the
// block's start, never by pointers: a unit stays 12 bytes on every build, so
// the arena fills up, and the model restarts, at the same symbol everywhere.
// The encoder of the same stream must run out at the same point as the
// decoder, so every step here (the order in which free blocks are reused,
// split and glued together) is part of the format. Offset 0 is the first text
// byte, which nothing ever refers to, so 0 serves as the null reference.
class PpmArena {
 public:
  static constexpr uint32_t kUnitSize = 12;
  static constexpr int kClasses = 38;

  PpmArena();
  ~PpmArena();
  PpmArena(const PpmArena&) = delete;
  PpmArena& operator=(const PpmArena&) = delete;

  // Makes room for a model of size_bytes (1 MB to 256 MB); keeps the block
  // when the size is unchanged. False when the memory cannot be had.
  bool allocate(uint32_t size_bytes);
  void release();
  uint32_t size() const { return size_; }

  // Empties the arena: the text area starts at the bottom, the units area
  // (seven eighths of the size in whole units) at the top.
  void reset();

  uint32_t alloc_context();
  uint32_t alloc_units(uint32_t units);
  // A symbol array of old_units grown by one unit; the same offset when its
  // size class already holds one more, 0 when the arena is full.
  uint32_t expand_units(uint32_t block, uint32_t old_units);
  uint32_t shrink_units(uint32_t block, uint32_t old_units, uint32_t new_units);
  void free_units(uint32_t block, uint32_t units) { insert_node(block, units_to_class_[units - 1]); }

  uint8_t* base() const { return base_; }

  // Offsets of the areas' current ends. A reference to a context is sound
  // when it lies above text and at or below heap_end.
  uint32_t text = 0;         // next free text byte
  uint32_t units_start = 0;  // lowest unit (moves down into the text area)
  uint32_t lo_unit = 0;      // symbol arrays are cut upwards from here
  uint32_t hi_unit = 0;      // contexts are cut downwards from here
  uint32_t heap_end = 0;

 private:
  uint16_t load16(uint32_t at) const {
    uint16_t v;
    std::memcpy(&v, base_ + at, 2);
    return v;
  }
  void store16(uint32_t at, uint16_t v) { std::memcpy(base_ + at, &v, 2); }
  uint32_t load32(uint32_t at) const {
    uint32_t v;
    std::memcpy(&v, base_ + at, 4);
    return v;
  }
  void store32(uint32_t at, uint32_t v) { std::memcpy(base_ + at, &v, 4); }

  // A free block's link lives in its bytes 4 to 7; bytes 0 to 3 stay for the
  // stamp and unit count that gluing writes.
  void insert_node(uint32_t block, int index) {
    store32(block + 4, free_list_[index]);
    free_list_[index] = block;
  }
  uint32_t remove_node(int index) {
    const uint32_t block = free_list_[index];
    free_list_[index] = load32(block + 4);
    return block;
  }
  void split_block(uint32_t block, int old_index, int new_index);
  uint32_t alloc_units_rare(int index);
  void glue_free_blocks();

  uint8_t* base_ = nullptr;
  uint32_t size_ = 0;
  uint32_t free_list_[kClasses] = {};
  uint32_t glue_count_ = 0;

  uint8_t class_units_[kClasses];  // units of each size class
  uint8_t units_to_class_[128];    // units - 1 -> smallest class holding them
};
