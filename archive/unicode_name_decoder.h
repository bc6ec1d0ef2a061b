#pragma once
#include <cstddef>
#include <cstdint>

// The packed form of a wide file name. A name field with flag 0x0200 and a
// zero byte holds the narrow (OEM) name, the zero byte, and then this form,
// which spells the wide name as a stream of 2-bit operation codes, four per
// flag byte, most significant first:
//   0  b       one character b
//   1  b       one character high * 256 + b (high is the form's first byte)
//   2  lo hi   one character hi * 256 + lo
//   3  L [c]   a run copied from the narrow name at the same positions:
//              L < 0x80: L + 2 narrow bytes as they are;
//              L >= 0x80: (L & 0x7F) + 2 characters high * 256 + (narrow + c).
// A name that is mostly ASCII thus costs little more than its narrow form.
class UnicodeNameDecoder {
 public:
  void reset() {
    flags_ = 0;
    flag_bits_ = 0;
  }

  // Rebuilds the wide name from the narrow name (narrow_size bytes) and the
  // packed bytes into out, which holds capacity characters (at least 1).
  // The result is always terminated; at most capacity - 1 characters are
  // kept. Narrow bytes beyond narrow_size count as zero, and an operation
  // whose operand bytes are missing ends the name.
  void decode(const uint8_t* narrow, size_t narrow_size, const uint8_t* packed, size_t packed_size,
              size_t capacity, char16_t* out);

 private:
  uint8_t flags_ = 0;
  int flag_bits_ = 0;
};

// One-shot form with a fresh decoder.
void decode_packed_unicode(const uint8_t* narrow, size_t narrow_size, const uint8_t* packed,
                           size_t packed_size, size_t capacity, char16_t* out);
