/*
 * Builds the name field of an archive entry from a UTF-16 name. A pure ASCII name is stored byte
 * for byte with unicode left false. Other names are stored either as UTF-8 or as a narrow
 * fallback, with '_' for each non-ASCII unit, followed by a zero byte and then pack_unicode_name's
 * output computed from both forms. The file also converts UTF-16 to and from UTF-8 and checks
 * UTF-8 strictly.
 */
#include "tools/jaxpack/name_field_encoder.h"

#include "tools/jaxpack/unicode_name_packer.h"

namespace jaxpack {
namespace {
bool is_ascii(const std::u16string& name) {
  for (char16_t c : name) {
    if (c >= 0x80) return false;
  }
  return true;
}
}  // namespace

std::string narrow_fallback_name(const std::u16string& name) {
  std::string narrow;
  // Each UTF-16 unit gives one byte, so u"é1" becomes "_1" and a surrogate pair becomes "__".
  for (char16_t c : name) narrow.push_back(c < 0x80 ? static_cast<char>(c) : '_');
  return narrow;
}

NameField encode_name_field(const std::u16string& name, WideNameForm form) {
  NameField field;
  if (is_ascii(name)) {
    for (char16_t c : name) field.bytes.push_back(static_cast<uint8_t>(c));
    return field;
  }
  field.unicode = true;
  if (form == WideNameForm::utf8) {
    const std::string utf8 = to_utf8(name);
    field.bytes.assign(utf8.begin(), utf8.end());
    return field;
  }
  const std::string narrow = narrow_fallback_name(name);
  field.bytes.assign(narrow.begin(), narrow.end());
  // The zero byte ends the narrow name, and the packed bytes follow it.
  field.bytes.push_back(0);
  const std::vector<uint8_t> packed = pack_unicode_name(name, narrow);
  field.bytes.insert(field.bytes.end(), packed.begin(), packed.end());
  return field;
}

std::string to_utf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    uint32_t c = text[i];
    // Only a high surrogate followed by a low one is combined. D83D DE00 gives 0x10000 + (0x3D <<
    // 10) + 0x200 = 0x1F600, written below as F0 9F 98 80. An unpaired surrogate is encoded as a
    // three-byte value.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | c >> 6));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | c >> 12));
      out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | c >> 18));
      out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

bool is_valid_utf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    int extra = 0;
    uint32_t c = b, minimum = 0;
    // Lead bytes C0 and C1 could only start overlong forms of values below 0x80, so they fall
    // through to the rejection below.
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1, c = b & 0x1F, minimum = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2, c = b & 0x0F, minimum = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3, c = b & 0x07, minimum = 0x10000;
    } else if (b >= 0x80) {
      return false;
    }
    // All extra continuation bytes must lie before the end of the text.
    if (text.size() - i <= static_cast<size_t>(extra)) return false;
    for (int k = 1; k <= extra; k++) {
      const uint8_t next = static_cast<uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = c << 6 | (next & 0x3F);
    }
    // The check rejects overlong forms (E0 80 80 decodes to 0, below 0x800), values past 0x10FFFF,
    // and surrogates.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += 1 + extra;
  }
  return true;
}

std::u16string from_utf8(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    // Unlike is_valid_utf8, this accepts overlong forms, and any lead byte from F0 up takes three
    // extras. A stray continuation byte (80..BF) gets -1.
    int extra = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    uint32_t c = extra == 0 ? b : extra == 1 ? b & 0x1F : extra == 2 ? b & 0x0F : b & 0x07;
    // A sequence cut short by the end of the text also falls back byte by byte.
    bool valid = extra >= 0 && text.size() - i > static_cast<size_t>(extra);
    for (int k = 1; valid && k <= extra; k++) valid = (text[i + k] & 0xC0) == 0x80;
    if (!valid) {
      // Not UTF-8: take the byte as Latin-1 rather than lose it.
      out.push_back(b);
      i++;
      continue;
    }
    for (int k = 1; k <= extra; k++) c = c << 6 | (static_cast<uint8_t>(text[i + k]) & 0x3F);
    i += 1 + extra;
    // 0x1F600 splits into 0xD800 + 0x3D and 0xDC00 + 0x200.
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

}  // namespace jaxpack
