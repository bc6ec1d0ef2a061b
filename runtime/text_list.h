#pragma once
#include <cstdint>

#include "runtime/growable_array.h"

// A list of names or masks in the order they were added, each with an
// optional wide form. The narrow texts lie one after another in one buffer;
// only texts that have a wide form store one, and the wide index (the
// narrow offset of each text that has a wide form, ascending) ties each wide
// form to its text, so reading walks both buffers in step.
class TextList {
 public:
  // Appends text and, when wide is given and non-empty, its wide form.
  // Returns the offset of the text in the narrow buffer.
  int32_t add_text(const char* text, const char16_t* wide = nullptr);

  // Back to the first text.
  void rewind();

  // The next text and its wide form (null when it has none); false, with
  // text null, after the last one. The pointers stay valid until the next
  // add_text or clear. wide may be null when the caller needs no wide form.
  bool next_text(const char** text, const char16_t** wide);

  // The same, copied into the caller's buffers of size bytes (text) and
  // size units (wide, which receives an empty text when there is no wide
  // form). Longer texts are cut so that both stay terminated. At the end
  // both receive empty texts.
  bool next_text(char* text, char16_t* wide, int size);

  // Rewinds and frees everything.
  void clear();

  int32_t count() const { return count_; }

 private:
  ByteBuffer texts_;
  int32_t read_offset_ = 0;
  WideBuffer wide_texts_;
  int32_t wide_read_offset_ = 0;
  OffsetArray wide_index_;
  int32_t wide_index_position_ = 0;
  int32_t count_ = 0;
};
