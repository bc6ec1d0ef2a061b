/*
 * Turns the fields of an archive block into listing text: names escaped for the terminal, DOS
 * timestamps, Unix modes or DOS attribute letters, packing ratios and flag letters. The functions
 * keep no state and each returns a new string; listed_name builds on display_name, and
 * attributes_text hands Unix hosts to unix_mode_text.
 */
#include "tools/jaxpack/listing_format.h"

#include <cstdio>

#include "runtime/display_text.h"
#include "tools/jaxpack/name_field_encoder.h"

namespace jaxpack {
namespace {

std::string escaped(const std::string& text, DisplayCharset charset) {
  // Four bytes per input byte plus a terminator leaves room for every byte to become \xNN; the
  // string is then cut to the length escape_for_display returns.
  std::string out(4 * text.size() + 1, '\0');
  out.resize(escape_for_display(text.c_str(), out.data(), out.size(), charset));
  return out;
}

}  // namespace

std::string display_name(const DataBlock& block) {
  // A wide name that is present but empty falls back to the narrow name.
  if (block.has_wide_name() && block.wide_name[0] != 0) {
    return escaped(to_utf8(std::u16string(block.wide_name)), DisplayCharset::utf8);
  }
  return escaped(block.name, DisplayCharset::ascii);
}

std::string listed_name(const DataBlock& block) {
  std::string name = display_name(block);
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

std::string dos_time_text(uint32_t dos_time) {
  if (dos_time == 0) return "-";
  char text[32];
  // Year since 1980 sits in bits 25 and up, month in 21..24, day in 16..20, hour in 11..15, minute
  // in 5..10, and seconds halved in 0..4, so a low field of 17 prints as 34.
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", 1980 + (dos_time >> 25),
                (dos_time >> 21) & 0x0F, (dos_time >> 16) & 0x1F, (dos_time >> 11) & 0x1F,
                (dos_time >> 5) & 0x3F, (dos_time & 0x1F) * 2);
  return text;
}

std::string unix_mode_text(uint32_t mode) {
  const struct {
    uint32_t type;
    char letter;
  } types[] = {{0040000, 'd'}, {0120000, 'l'}, {0010000, 'p'},
               {0140000, 's'}, {0020000, 'c'}, {0060000, 'b'}};
  std::string text = "-";
  for (const auto& type : types) {
    // A type field matching no entry keeps '-', the regular-file letter.
    if ((mode & 0170000) == type.type) text[0] = type.letter;
  }
  const char* const letters = "rwxrwxrwx";
  // Owner read (bit 8) comes first, so mode 0755 adds "rwxr-xr-x" after the type letter.
  for (int bit = 8; bit >= 0; bit--) text.push_back((mode >> bit) & 1 ? letters[8 - bit] : '-');
  // The special bits take the place of the x they go with.
  const struct {
    uint32_t bit;
    size_t at;
    char with_x, without_x;
  } specials[] = {{04000, 3, 's', 'S'}, {02000, 6, 's', 'S'}, {01000, 9, 't', 'T'}};
  for (const auto& special : specials) {
    // Index 0 holds the type letter, so the owner, group and other x letters are at 3, 6 and 9;
    // mode 04755 gives "-rwsr-xr-x" and 04655 gives "-rwSr-xr-x".
    if (mode & special.bit) text[special.at] = text[special.at] == 'x' ? special.with_x : special.without_x;
  }
  return text;
}

std::string ratio_text(uint64_t size, uint64_t packed) {
  if (size == 0) return "-";
  char text[32];
  // Size 200 and packed 84 give "42%"; packed data larger than the input gives more than 100%.
  std::snprintf(text, sizeof text, "%.0f%%", static_cast<double>(packed) * 100.0 / static_cast<double>(size));
  return text;
}

std::string attributes_text(const DataBlock& block) {
  if (block.host_system == kHostUnix) return unix_mode_text(block.attributes);
  // Hosts past the DOS-attribute range show the raw value as eight hex digits.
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
    // Both continuation flags map to C, and the find check keeps just one C in the text.
    if (block.has(letter.flag) && text.find(letter.letter) == std::string::npos)
      text.push_back(letter.letter);
  }
  return text.empty() ? "-" : text;
}

}  // namespace jaxpack
