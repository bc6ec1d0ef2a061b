/*
 * Decodes a stream name from sub-block bytes and checks that it names only a data stream of its
 * file.
 */
#include "extract/ntfs_stream_name.h"

#include "runtime/byte_order.h"

bool read_stream_name(const uint8_t* data, size_t size, char16_t* out, size_t capacity) {
  const size_t count = stream_name_units(size);
  // count >= capacity keeps room for the terminator; e.g. 6 bytes give 3 units and need a capacity
  // of at least 4.
  if (capacity == 0 || count >= capacity) return false;
  for (size_t i = 0; i < count; i++) out[i] = static_cast<char16_t>(load_le16(data + 2 * i));
  out[count] = 0;
  return true;
}

namespace {
bool is_data_type(const char16_t* type, size_t count) {
  static const char16_t kData[] = u"$DATA";
  if (count != 5) return false;
  for (size_t i = 0; i < count; i++) {
    char16_t c = type[i];
    // ASCII-only upper-casing, so "$data" and "$Data" both match.
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (c != kData[i]) return false;
  }
  return true;
}
}  // namespace

bool is_safe_stream_name(const char16_t* name, size_t count) {
  if (name == nullptr || count < 2 || name[0] != u':') return false;
  size_t end = 1;
  bool has_substance = false;
  // Scans the stream name up to a second colon or the end; e.g. ":s:$DATA" stops at index 2,
  // leaving 5 units for the type check.
  for (; end < count && name[end] != u':'; end++) {
    const char16_t c = name[end];
    if (c == 0 || c == u'\\' || c == u'/') return false;
    if (c != u'.' && c != u' ') has_substance = true;
  }
  if (!has_substance) return false;
  return end == count || is_data_type(name + end + 1, count - end - 1);
}
