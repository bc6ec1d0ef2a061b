#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace jaxpack {

// Packs a wide name into the compact form that follows the narrow name in a
// name field (see archive/unicode_name_decoder.h for the operations). narrow
// is the narrow name written before the zero byte; where its bytes agree
// with the wide name, exactly or up to a constant offset under the common
// high byte, the packed form refers to them in runs instead of repeating
// them. Decoding the result against narrow gives wide back.
std::vector<uint8_t> pack_unicode_name(const std::u16string& wide, const std::string& narrow);

}  // namespace jaxpack
