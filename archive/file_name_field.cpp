#include "archive/file_name_field.h"

#include <cstring>

#include "archive/unicode_name_decoder.h"
#include "platform/text.h"
#include "runtime/text_conversion.h"

namespace {
// Room for a whole name in a multibyte code page (up to 3 bytes per UTF-16
// unit in UTF-8) and for the whole readable name field.
constexpr size_t kConversionRoom = 4 * kNameCapacity;
static_assert(kConversionRoom > kMaxNameFieldRead);

size_t readable(size_t size) { return size < kMaxNameFieldRead ? size : kMaxNameFieldRead; }

// Copies the name up to its first zero byte, cut to the name buffer; false
// when it had to be cut.
bool copy_narrow(const uint8_t* field, size_t size, char* name) {
  size_t n = 0;
  while (n < size && n < kNameCapacity - 1 && field[n] != 0) {
    name[n] = static_cast<char>(field[n]);
    n++;
  }
  name[n] = 0;
  return n == size || field[n] == 0;
}

// Decoders write one unit more than the name buffer holds, so that a name
// that does not fit shows: it is cut to the buffer, and false is returned.
bool keep_wide(const char16_t* decoded, char16_t* wide_name) {
  size_t n = 0;
  for (; n < kNameCapacity - 1 && decoded[n] != 0; n++) wide_name[n] = decoded[n];
  wide_name[n] = 0;
  return decoded[n] == 0;
}

void unify_separators(DataBlock& block) {
  for (char* p = block.name; *p; p++) {
    if (*p == '/') *p = '\\';
  }
  for (char16_t* p = block.wide_name; *p; p++) {
    if (*p == u'/') *p = u'\\';
  }
}
}  // namespace

void narrow_name_from_wide(const char16_t* wide, char* out, size_t out_size) {
  if (out_size == 0) return;
  char ansi[kConversionRoom];
  char oem[kConversionRoom];
  if (wide_to_ansi(wide, ansi, static_cast<int>(sizeof ansi))) {
    platform::ansi_to_oem(ansi, oem, static_cast<int>(sizeof oem));
    oem[sizeof oem - 1] = 0;
  } else {
    // Too long or unconvertible: keep what plain ASCII there is, so the name
    // still has its shape and its separators.
    size_t n = 0;
    for (; wide[n] != 0 && n < sizeof oem - 1; n++) {
      oem[n] = wide[n] < 0x80 ? static_cast<char>(wide[n]) : '_';
    }
    oem[n] = 0;
  }
  size_t length = 0;
  while (length < out_size - 1 && oem[length] != 0) length++;
  std::memcpy(out, oem, length);
  out[length] = 0;
}

void decode_file_name(const uint8_t* field, size_t size, DataBlock& block) {
  // Beyond what is read, any part of the name may lie.
  const bool whole_field = size <= kMaxNameFieldRead;
  size = readable(size);
  block.name[0] = 0;
  block.wide_name[0] = 0;
  if (!block.has(kFileUnicodeName)) {
    block.name_too_long = !copy_narrow(field, size, block.name) || !whole_field;
    unify_separators(block);
    return;
  }
  char16_t decoded[kNameCapacity + 1];
  bool narrow_fits = true;
  bool utf8_whole = true;
  const uint8_t* zero = size > 0 ? static_cast<const uint8_t*>(std::memchr(field, 0, size)) : nullptr;
  if (zero == nullptr) {
    char utf8[kMaxNameFieldRead + 1];
    if (size > 0) std::memcpy(utf8, field, size);
    utf8[size] = 0;
    utf8_whole = utf8_to_wide(utf8, decoded, static_cast<int>(kNameCapacity + 1));
  } else {
    const size_t narrow_size = static_cast<size_t>(zero - field);
    narrow_fits = copy_narrow(field, narrow_size, block.name);
    decode_packed_unicode(field, narrow_size, zero + 1, size - narrow_size - 1, kNameCapacity + 1, decoded);
  }
  const bool wide_fits = keep_wide(decoded, block.wide_name);
  if (zero == nullptr) narrow_name_from_wide(block.wide_name, block.name, kNameCapacity);
  if (block.wide_name[0] == 0) block.head.flags &= static_cast<uint16_t>(~kFileUnicodeName);
  block.name_too_long = !whole_field || !utf8_whole || !(block.has_wide_name() ? wide_fits : narrow_fits);
  unify_separators(block);
}

void decode_service_name(const uint8_t* field, size_t size, DataBlock& block) {
  block.wide_name[0] = 0;
  copy_narrow(field, readable(size), block.name);
}
