#include "tools/jaxpack/listing_format.h"

#include <cstdio>

#include "runtime/display_text.h"
#include "tools/jaxpack/name_field_encoder.h"

namespace jaxpack {
namespace {

std::string escaped(const std::string& text, DisplayCharset charset) {
  std::string out(4 * text.size() + 1, '\0');
  out.resize(escape_for_display(text.c_str(), out.data(), out.size(), charset));
  return out;
}

}  // namespace

std::string display_name(const DataBlock& block) {
  if (block.has_wide_name() && block.wide_name[0] != 0) {
    return escaped(to_utf8(std::u16string(block.wide_name)), DisplayCharset::utf8);
  }
  return escaped(block.name, DisplayCharset::ascii);
}

std::string dos_time_text(uint32_t dos_time) {
  if (dos_time == 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", 1980 + (dos_time >> 25),
                (dos_time >> 21) & 0x0F, (dos_time >> 16) & 0x1F, (dos_time >> 11) & 0x1F,
                (dos_time >> 5) & 0x3F, (dos_time & 0x1F) * 2);
  return text;
}

std::string attributes_text(const DataBlock& block) {
  if (block.host_system > kHostLastDosAttributes) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", block.attributes);
    return text;
  }
  const struct {
    uint32_t bit;
    char letter;
  } letters[] = {{0x10, 'D'}, {0x01, 'R'}, {0x02, 'H'}, {0x04, 'S'}, {0x20, 'A'}};
  std::string text;
  for (const auto& letter : letters) text.push_back((block.attributes & letter.bit) ? letter.letter : '.');
  return text;
}

std::string flags_text(const DataBlock& block) {
  const struct {
    uint16_t flag;
    char letter;
  } letters[] = {{kFileEncrypted, 'E'},
                 {kFileSolid, 'S'},
                 {kFileLargeSizes, 'L'},
                 {kFileUnicodeName, 'U'},
                 {kFileOldVersion, 'O'},
                 {kFileExtendedTime, 'T'},
                 {kFileContinuedFromPrevious, 'C'},
                 {kFileContinuesInNext, 'C'}};
  std::string text;
  for (const auto& letter : letters) {
    if (block.has(letter.flag) && text.find(letter.letter) == std::string::npos)
      text.push_back(letter.letter);
  }
  return text.empty() ? "-" : text;
}

}  // namespace jaxpack
