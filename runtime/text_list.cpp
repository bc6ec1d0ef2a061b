#include "runtime/text_list.h"

#include "runtime/byte_text.h"
#include "runtime/wide_text.h"

int32_t TextList::add_text(const char* text, const char16_t* wide) {
  const int32_t offset = texts_.length();
  const int32_t size = str_length(text) + 1;
  texts_.grow(size);
  mem_copy(texts_.data() + offset, text, size);
  if (wide != nullptr && wide[0] != 0) {
    wide_index_.push(static_cast<uint32_t>(offset));
    const int32_t wide_offset = wide_texts_.length();
    const int32_t units = wide_length(wide) + 1;
    wide_texts_.grow(units);
    mem_copy(wide_texts_.data() + wide_offset, wide, units * static_cast<int>(sizeof(char16_t)));
  }
  count_++;
  return offset;
}

void TextList::rewind() {
  read_offset_ = 0;
  wide_read_offset_ = 0;
  wide_index_position_ = 0;
}

bool TextList::next_text(const char** text, const char16_t** wide) {
  if (read_offset_ >= texts_.length()) {
    *text = nullptr;
    if (wide) *wide = nullptr;
    return false;
  }
  *text = texts_.text() + read_offset_;
  const char16_t* wide_form = nullptr;
  if (wide_index_position_ < wide_index_.length() &&
      wide_index_[wide_index_position_] == static_cast<uint32_t>(read_offset_)) {
    // The wide cursor moves even when the caller does not want the wide
    // form; otherwise the next text would be paired with this one's.
    wide_form = wide_texts_.data() + wide_read_offset_;
    wide_read_offset_ += wide_length(wide_form) + 1;
    wide_index_position_++;
  }
  if (wide) *wide = wide_form;
  read_offset_ += str_length(*text) + 1;
  return true;
}

bool TextList::next_text(char* text, char16_t* wide, int size) {
  const char* narrow_form;
  const char16_t* wide_form;
  const bool found = next_text(&narrow_form, &wide_form);
  if (size <= 0) return found;
  // A text that does not fit is cut rather than left unterminated, so a
  // caller can never read past its own buffer.
  str_copy_n(text, found ? narrow_form : "", size);
  text[size - 1] = 0;
  if (wide) {
    wide_copy_n(wide, wide_form ? wide_form : u"", size);
    wide[size - 1] = 0;
  }
  return found;
}

void TextList::clear() {
  rewind();
  texts_.reset();
  wide_texts_.reset();
  wide_index_.reset();
  count_ = 0;
}
