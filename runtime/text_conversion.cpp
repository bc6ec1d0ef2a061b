/*
 * Thin wrappers over the platform's code-page conversions, plus copying UTF-16 to and from
 * little-endian bytes.
 */
#include "runtime/text_conversion.h"

#include "platform/text.h"
#include "runtime/byte_order.h"

bool wide_to_ansi(const char16_t* wide, char* out, int out_size) {
  return platform::wide_to_ansi(wide, out, out_size);
}

bool ansi_to_wide(const char* text, char16_t* out, int out_units) {
  return platform::ansi_to_wide(text, out, out_units);
}

void wide_to_le_bytes(const char16_t* wide, uint8_t* out, int n) {
  for (int i = 0; i < n; i++) {
    store_le16(out + 2 * i, wide[i]);
    // The terminator is written before stopping: u"ab" with n of 8 fills six bytes; a text of n
    // units or more gets none.
    if (wide[i] == 0) break;
  }
}

void le_bytes_to_wide(const uint8_t* bytes, char16_t* out, int n) {
  for (int i = 0; i < n; i++) {
    out[i] = static_cast<char16_t>(load_le16(bytes + 2 * i));
    if (out[i] == 0) break;
  }
}
