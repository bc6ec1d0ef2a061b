#pragma once
// The NTFS extras of a file as the archive keeps them: service blocks right
// after the file's own block, "ACL" with its self-relative security
// descriptor and "STM" with one alternate data stream. Header-only, so that
// the extraction tests write them with the same code as jaxpack.
#include <cstdint>
#include <string>
#include <vector>

#include "archive/block_format.h"
#include "tools/jaxpack/archive_writer.h"

namespace jaxpack {

// The stream name as the block stores it, its sub-block data: UTF-16 units,
// little-endian, colon included (":name").
inline std::vector<uint8_t> stream_name_field(const std::u16string& name) {
  std::vector<uint8_t> field;
  for (const char16_t unit : name) {
    field.push_back(static_cast<uint8_t>(unit));
    field.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return field;
}

// Belongs to the file or folder written last; the descriptor goes unchanged.
inline bool add_security_block(ArchiveWriter& writer, const std::vector<uint8_t>& descriptor) {
  return writer.add_service(kServiceSecurity, descriptor);
}

inline bool add_stream_block(ArchiveWriter& writer, const std::u16string& name,
                             const std::vector<uint8_t>& content) {
  return writer.add_service(kServiceStream, content, stream_name_field(name));
}

}  // namespace jaxpack
