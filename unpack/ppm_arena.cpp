#include "unpack/ppm_arena.h"

#include "runtime/heap_memory.h"

PpmArena::PpmArena() {
  // 1, 2, 3, 4 units, then steps of 2, 3 and 4 units, four classes each, and
  // the remaining 26 classes in steps of 4 up to 128.
  int units = 0;
  for (int i = 0; i < kClasses; i++) {
    units += i < 4 ? 1 : i < 8 ? 2 : i < 12 ? 3 : 4;
    class_units_[i] = static_cast<uint8_t>(units);
  }
  for (int k = 0, i = 0; k < 128; k++) {
    if (class_units_[i] < k + 1) i++;
    units_to_class_[k] = static_cast<uint8_t>(i);
  }
}

PpmArena::~PpmArena() { release(); }

bool PpmArena::allocate(uint32_t size_bytes) {
  if (base_ && size_ == size_bytes) return true;
  release();
  // The units area ends at size_bytes, which is not always a whole number of
  // units from the start; the one unit beyond the heap end covers that and
  // gives gluing a stamp that never reads as free.
  const uint32_t heap = size_bytes / kUnitSize * kUnitSize;
  const uint32_t block = heap + kUnitSize;
  base_ = static_cast<uint8_t*>(mem_alloc(block));
  if (!base_) return false;
  std::memset(base_ + heap, 0, kUnitSize);
  size_ = size_bytes;
  heap_end = heap;
  return true;
}

void PpmArena::release() {
  mem_free(base_);
  base_ = nullptr;
  size_ = 0;
  heap_end = 0;
}

void PpmArena::reset() {
  std::memset(free_list_, 0, sizeof free_list_);
  const uint32_t units_bytes = kUnitSize * (size_ / 8 / kUnitSize * 7);
  text = 0;
  units_start = lo_unit = size_ - units_bytes;
  hi_unit = size_;
  glue_count_ = 0;
}

void PpmArena::split_block(uint32_t block, int old_index, int new_index) {
  uint32_t diff = class_units_[old_index] - class_units_[new_index];
  uint32_t rest = block + class_units_[new_index] * kUnitSize;
  int i = units_to_class_[diff - 1];
  if (class_units_[i] != diff) {
    insert_node(rest, --i);
    rest += class_units_[i] * kUnitSize;
    diff -= class_units_[i];
  }
  insert_node(rest, units_to_class_[diff - 1]);
}

// Joins every run of adjacent free blocks and deals the runs out again in
// the largest classes that fit. The list and its order follow the published
// allocator exactly, since the order decides which blocks are reused next.
void PpmArena::glue_free_blocks() {
  // The gap between the two cutting points holds no block; a zero stamp at
  // its start keeps a free block below it from swallowing it.
  if (lo_unit != hi_unit) base_[lo_unit] = 0;

  // A doubly linked list of every free block (links in bytes 4 and 8, 0 ends
  // the list), each stamped 0xFFFF with its unit count.
  uint32_t head = 0;
  auto unlink = [&](uint32_t p) {
    const uint32_t next = load32(p + 4);
    const uint32_t prev = load32(p + 8);
    if (prev) {
      store32(prev + 4, next);
    } else {
      head = next;
    }
    if (next) store32(next + 8, prev);
  };
  for (int i = 0; i < kClasses; i++) {
    while (free_list_[i]) {
      const uint32_t p = remove_node(i);
      store32(p + 4, head);
      store32(p + 8, 0);
      if (head) store32(head + 8, p);
      head = p;
      store16(p, 0xFFFF);
      store16(p + 2, class_units_[i]);
    }
  }
  for (uint32_t p = head; p != 0; p = load32(p + 4)) {
    for (;;) {
      const uint32_t after = p + load16(p + 2) * kUnitSize;
      if (load16(after) != 0xFFFF) break;
      const uint32_t units = static_cast<uint32_t>(load16(p + 2)) + load16(after + 2);
      if (units >= 0x10000) break;
      unlink(after);
      store16(p + 2, static_cast<uint16_t>(units));
    }
  }
  while (head != 0) {
    uint32_t p = head;
    unlink(p);
    uint32_t units = load16(p + 2);
    for (; units > 128; units -= 128, p += 128 * kUnitSize) insert_node(p, kClasses - 1);
    int i = units_to_class_[units - 1];
    if (class_units_[i] != units) {
      const uint32_t k = units - class_units_[--i];
      insert_node(p + (units - k) * kUnitSize, static_cast<int>(k) - 1);
    }
    insert_node(p, i);
  }
}

uint32_t PpmArena::alloc_units_rare(int index) {
  if (glue_count_ == 0) {
    glue_count_ = 255;
    glue_free_blocks();
    if (free_list_[index]) return remove_node(index);
  }
  int i = index;
  do {
    if (++i == kClasses) {
      glue_count_--;
      const uint32_t bytes = class_units_[index] * kUnitSize;
      if (units_start - text > bytes) {
        units_start -= bytes;
        return units_start;
      }
      return 0;
    }
  } while (!free_list_[i]);
  const uint32_t block = remove_node(i);
  split_block(block, i, index);
  return block;
}

uint32_t PpmArena::alloc_context() {
  if (hi_unit != lo_unit) return hi_unit -= kUnitSize;
  if (free_list_[0]) return remove_node(0);
  return alloc_units_rare(0);
}

uint32_t PpmArena::alloc_units(uint32_t units) {
  const int index = units_to_class_[units - 1];
  if (free_list_[index]) return remove_node(index);
  const uint32_t bytes = class_units_[index] * kUnitSize;
  if (hi_unit - lo_unit >= bytes) {
    const uint32_t block = lo_unit;
    lo_unit += bytes;
    return block;
  }
  return alloc_units_rare(index);
}

uint32_t PpmArena::expand_units(uint32_t block, uint32_t old_units) {
  const int i0 = units_to_class_[old_units - 1];
  const int i1 = units_to_class_[old_units];
  if (i0 == i1) return block;
  const uint32_t grown = alloc_units(old_units + 1);
  if (grown) {
    std::memcpy(base_ + grown, base_ + block, old_units * kUnitSize);
    insert_node(block, i0);
  }
  return grown;
}

uint32_t PpmArena::shrink_units(uint32_t block, uint32_t old_units, uint32_t new_units) {
  const int i0 = units_to_class_[old_units - 1];
  const int i1 = units_to_class_[new_units - 1];
  if (i0 == i1) return block;
  if (free_list_[i1]) {
    const uint32_t moved = remove_node(i1);
    std::memcpy(base_ + moved, base_ + block, new_units * kUnitSize);
    insert_node(block, i0);
    return moved;
  }
  split_block(block, i0, i1);
  return block;
}
