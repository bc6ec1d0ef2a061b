#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace jaxpack {

// How a name with characters beyond ASCII is stored.
enum class WideNameForm {
  packed,  // narrow fallback, a zero byte, the packed wide form
  utf8,    // the whole field in UTF-8
};

struct NameField {
  std::vector<uint8_t> bytes;
  bool unicode = false;  // the block needs flag 0x0200
};

// The name field of a file block. name uses "\" between path components.
// ASCII names are stored as they are, without the Unicode flag.
NameField encode_name_field(const std::u16string& name, WideNameForm form);

// The narrow name written before a packed wide form: one byte per UTF-16
// unit, ASCII as it is and "_" for the rest, so that readers without wide
// names still get a usable name of the same shape.
std::string narrow_fallback_name(const std::u16string& name);

std::string to_utf8(const std::u16string& text);
// True when text is well-formed UTF-8 (no overlong forms, no surrogates).
bool is_valid_utf8(const std::string& text);
std::u16string from_utf8(const std::string& text);

}  // namespace jaxpack
