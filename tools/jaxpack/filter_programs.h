#pragma once
#include <cstdint>
#include <vector>

#include "tools/jaxpack/filter_transforms.h"

namespace jaxpack {

// The program bytes a filter record carries for a built-in filter. The
// module knows its built-in filters by program length and CRC-32 alone and
// never interprets these bytes, so any bytes of the right length and CRC
// with a valid check byte (byte 0, the XOR of all the others) will do.
const std::vector<uint8_t>& standard_filter_program(StandardFilter kind);

// The length and CRC-32 the module looks for.
struct StandardProgramId {
  uint32_t length;
  uint32_t crc;
};
StandardProgramId standard_program_id(StandardFilter kind);

}  // namespace jaxpack
