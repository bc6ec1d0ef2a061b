// The two checks that stand between an archive's NTFS blocks and the file
// system. The first byte picks one. A security descriptor is checked in an
// exact-sized copy, so a read past its bytes shows; a stream name that is
// accepted must name a stream of the file it is appended to: a colon, no
// separator or zero unit, and something besides dots and blanks before any
// stream type.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "extract/ntfs_security_descriptor.h"
#include "extract/ntfs_stream_name.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool descriptor = (data[0] & 1) == 0;
  std::vector<uint8_t> bytes(data + 1, data + size);
  if (descriptor) {
    descriptor_fits(bytes.data(), bytes.size());
    return 0;
  }
  std::vector<char16_t> name(stream_name_units(bytes.size()) + 1);
  if (!read_stream_name(bytes.data(), bytes.size(), name.data(), name.size())) std::abort();
  const size_t count = name.size() - 1;
  if (!is_safe_stream_name(name.data(), count)) return 0;
  if (name[0] != u':') std::abort();
  bool substance = false;
  size_t colons = 0;
  for (size_t i = 1; i < count; i++) {
    const char16_t c = name[i];
    if (c == 0 || c == u'\\' || c == u'/') std::abort();
    if (c == u':') colons++;
    if (colons == 0 && c != u'.' && c != u' ') substance = true;
  }
  if (!substance || colons > 1) std::abort();
  return 0;
}
