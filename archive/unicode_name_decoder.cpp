/*
 * Rebuilds a wide name from its narrow form and packed operation stream, running each 2-bit code
 * until input, operands or capacity run out. The flag state stays in the decoder between calls,
 * since decode does not reset it.
 */
#include "archive/unicode_name_decoder.h"

#include "runtime/byte_order.h"

void UnicodeNameDecoder::decode(const uint8_t* narrow, size_t narrow_size, const uint8_t* packed,
                                size_t packed_size, size_t capacity, char16_t* out) {
  if (capacity == 0) return;
  size_t j = 0;
  if (packed_size > 0) {
    // packed[0] is the high byte that codes 1 and 3 share; with packed_size 0 the name comes out
    // empty.
    const unsigned high = packed[0];
    size_t i = 1;
    // Runs longer than the narrow name copy zero characters.
    auto narrow_at = [&](size_t k) -> unsigned { return k < narrow_size ? narrow[k] : 0; };
    bool operands_missing = false;
    while (i < packed_size && j < capacity && !operands_missing) {
      // A flag byte is read only once all four codes of the previous one are used.
      if (flag_bits_ == 0) {
        flags_ = packed[i++];
        flag_bits_ = 8;
      }
      switch (flags_ >> 6) {
        case 0:
          if (i >= packed_size) {
            operands_missing = true;
            break;
          }
          out[j++] = packed[i++];
          break;
        case 1:
          if (i >= packed_size) {
            operands_missing = true;
            break;
          }
          out[j++] = static_cast<char16_t>(high << 8 | packed[i++]);
          break;
        case 2:
          if (i + 1 >= packed_size) {
            operands_missing = true;
            break;
          }
          out[j++] = static_cast<char16_t>(load_le16(packed + i));
          i += 2;
          break;
        default: {
          if (i >= packed_size) {
            operands_missing = true;
            break;
          }
          const unsigned length = packed[i++];
          if (length & 0x80) {
            if (i >= packed_size) {
              operands_missing = true;
              break;
            }
            const unsigned correction = packed[i++];
            // With length 0x81, correction 3, high 0x04 and narrow 'a' (0x61), this writes 3
            // characters starting with 0x0464; j is both the output and the narrow index.
            for (unsigned n = (length & 0x7F) + 2; n > 0 && j < capacity; n--, j++) {
              out[j] = static_cast<char16_t>(high << 8 | ((narrow_at(j) + correction) & 0xFF));
            }
          } else {
            for (unsigned n = length + 2; n > 0 && j < capacity; n--, j++) {
              out[j] = static_cast<char16_t>(narrow_at(j));
            }
          }
          break;
        }
      }
      flags_ = static_cast<uint8_t>(flags_ << 2);
      flag_bits_ -= 2;
    }
  }
  // When j reached capacity the last character gives way to the terminator.
  out[j < capacity ? j : capacity - 1] = 0;
}

void decode_packed_unicode(const uint8_t* narrow, size_t narrow_size, const uint8_t* packed,
                           size_t packed_size, size_t capacity, char16_t* out) {
  UnicodeNameDecoder decoder;
  decoder.decode(narrow, narrow_size, packed, packed_size, capacity, out);
}
