#include "shell/message_catalogue.h"

#include "archive/block_format.h"
#include "crypt/crc32.h"
#include "platform/process.h"
#include "platform/resources.h"
#include "runtime/bounded_copy.h"
#include "runtime/byte_text.h"
#include "runtime/disk_file.h"
#include "runtime/heap_memory.h"
#include "runtime/name_parts.h"
#include "shell/format_conversions.h"

namespace {
constexpr int32_t kWindowSize = 8192;
constexpr int32_t kWindowOverlap = 16;
// The catalogue stands in front of the archive, which the module looks for
// no further than its search block reaches.
constexpr int kMaxWindows = kArchiveSearchBlock / kWindowSize;
constexpr int32_t kMaxCatalogueBytes = 65536;
constexpr int32_t kCatalogueBufferSize = kMaxCatalogueBytes + 1024;
constexpr char kRecordSeparator = 0x0C;
constexpr int kKeyLength = 8;
constexpr int kMessageSize = 256;
constexpr int kMessageBuffers = 8;

// Neither the marker nor the archive signature may stand whole in the
// module's own image, or the search would stop at the module's own copy: the
// marker "***messages**" is kept without its first two asterisks, and of
// the signature "Jax!" 0x1A 0x07 only the last four bytes are data.
constexpr char kMarkerTail[] = "*messages***";
constexpr int kMarkerTailCompared = 11;
constexpr uint8_t kSignatureTail[] = {0x78, 0x21, 0x1A, 0x07};

bool is_marker_at(const uint8_t* p) {
  return p[0] == '*' && p[1] == '*' && mem_compare(p + 2, kMarkerTail, kMarkerTailCompared) == 0;
}

bool is_signature_at(const uint8_t* p) {
  return p[0] == 0x4A && p[1] == 0x61 && mem_compare(p + 2, kSignatureTail, sizeof(kSignatureTail)) == 0;
}

// The file offset of the marker, or -1 when the archive signature, the end
// of the file or the end of the searched range comes first.
int64_t find_marker(DiskFile& file) {
  uint8_t window[kWindowSize];
  int64_t offset = 0;
  for (int count = 0; count < kMaxWindows; count++) {
    if (!file.seek(SeekOrigin::begin, offset)) return -1;
    const int32_t n = file.read(window, kWindowSize);
    if (n < kWindowOverlap) return -1;
    for (int32_t pos = 0; pos <= n - kWindowOverlap; pos++) {
      if (is_marker_at(window + pos)) return offset + pos;
      if (is_signature_at(window + pos)) return -1;
    }
    if (n < kWindowSize) return -1;  // the end of the file: the next window holds nothing new
    offset += n - kWindowOverlap;
  }
  return -1;
}

char escaped_byte(char c) {
  switch (c) {
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    case '"':
      return '"';
    case '\\':
      return '\\';
    default:
      return 0;
  }
}

// Decodes the length bytes read into text (text[length] is 0) in place up to
// the first zero byte; the decoded length.
int32_t decode_catalogue(char* text, int32_t length) {
  int32_t out = 0;
  for (int32_t in = 0; in < length && text[in] != 0; in++) {
    char c = text[in];
    if (c == '\\') {
      const char e = escaped_byte(text[in + 1]);
      if (e != 0) {
        c = e;
        in++;
      }
    } else if (c == '\r' || c == '\n') {
      c = kRecordSeparator;
    }
    text[out++] = c;
  }
  text[out] = 0;
  return out;
}

void catalogue_path(const char* file_name, char* out, size_t size) {
  out[0] = 0;
  if (str_find_any(file_name, "\\/") == nullptr) {
    char module[kNameBufferSize];
    if (platform::module_file_name(module, sizeof(module))) folder_part(module, out, size);
  }
  const size_t folder_length = static_cast<size_t>(str_length(out));
  copy_bounded(out + folder_length, file_name, size - folder_length);
}

void load_text(MessageCatalogue& catalogue, const char* file_name) {
  char path[kNameBufferSize];
  catalogue_path(file_name, path, sizeof(path));
  DiskFile file;
  file.report_errors = false;
  if (!file.open(path)) return;
  const int64_t marker = find_marker(file);
  if (marker < 0 || !file.seek(SeekOrigin::begin, marker)) return;
  char* text = static_cast<char*>(mem_alloc(kCatalogueBufferSize));
  if (text == nullptr) return;
  const int32_t n = file.read(text, kMaxCatalogueBytes);
  if (n < 0) {
    mem_free(text);
    return;
  }
  text[n] = 0;
  catalogue.text = text;
  catalogue.text_length = decode_catalogue(text, n);
}

void decide_layout_direction(MessageCatalogue& catalogue) {
  if (platform::has_dialog_resource("RTL")) {
    catalogue.right_to_left = true;
    return;
  }
  char direction[kMessageSize];
  lookup_translation(catalogue, "LTR", direction, sizeof(direction), "LTR", kKindDialog);
  catalogue.right_to_left = str_compare(direction, "RTL") == 0;
}

// The first byte of the translation of the first record with key, or null.
const char* find_record(const char* text, const char* key) {
  const char* p = text;
  while (*p) {
    int i = 0;
    while (i < kKeyLength && p[i] == key[i]) i++;  // stops at the zero byte: a key holds none
    if (i == kKeyLength && p[i] == '=' && p[i + 1] == '"') return p + i + 2;
    while (*p && *p != kRecordSeparator) p++;
    while (*p == kRecordSeparator) p++;
  }
  return nullptr;
}
}  // namespace

void MessageCatalogue::clear() {
  mem_free(text);
  text = nullptr;
  text_length = 0;
  right_to_left = false;
}

void translation_key(TranslationKind kind, const char* context, const char* source, char* key) {
  const char selector = static_cast<char>(kind);
  uint32_t crc = crc32_update(0xFFFFFFFF, &selector, 1);
  if (context != nullptr) crc = crc32_update(crc, context, static_cast<uint32_t>(str_length(context)));
  crc = ~crc32_update(crc, source, static_cast<uint32_t>(str_length(source)));
  for (int i = kKeyLength - 1; i >= 0; i--, crc >>= 4) key[i] = "0123456789abcdef"[crc & 0xF];
  key[kKeyLength] = 0;
}

MessageCatalogue& message_catalogue() {
  static MessageCatalogue catalogue;
  return catalogue;
}

bool load_catalogue(MessageCatalogue& catalogue, const char* file_name) {
  catalogue.clear();
  load_text(catalogue, file_name);
  decide_layout_direction(catalogue);
  return catalogue.text != nullptr;
}

void lookup_translation(const MessageCatalogue& catalogue, const char* source, char* out, int out_size,
                        const char* context, TranslationKind kind) {
  if (out_size <= 0) return;
  const char* translation = nullptr;
  if (catalogue.text != nullptr) {
    char key[kKeyLength + 1];
    translation_key(kind, context, source, key);
    translation = find_record(catalogue.text, key);
  }
  if (translation == nullptr) {
    if (out != source) copy_bounded(out, source, static_cast<size_t>(out_size));
    return;
  }
  // Up to and including the record's separator, then cut at the last quote:
  // a record without a closing quote keeps its separator.
  int n = 0;
  while (n < out_size - 1 && translation[n] != 0) {
    out[n] = translation[n];
    if (translation[n++] == kRecordSeparator) break;
  }
  out[n] = 0;
  char* quote = str_find_last(out, '"');
  if (quote != nullptr) *quote = 0;
}

const char* message_text(int id) {
  static char buffers[kMessageBuffers][kMessageSize];
  static int next = 0;
  char* out = buffers[next];
  next = (next + 1) % kMessageBuffers;
  char english[kMessageSize];
  platform::load_string(id, english, sizeof(english));
  lookup_translation(message_catalogue(), english, out, kMessageSize, nullptr, kKindString);
  // A translation is a format text: one that takes other arguments than the
  // English text would have the formatter read arguments that are not there.
  if (!same_conversions(english, out)) copy_bounded(out, english, sizeof(english));
  return out;
}

DialogScale dialog_scale_factors(const MessageCatalogue& catalogue, const char* dialog_name) {
  char text[512];
  lookup_translation(catalogue, "", text, sizeof(text), dialog_name, kKindDialog);
  DialogScale scale;
  const char* star = str_find(text, '*');
  if (star != nullptr) {
    scale.horizontal = parse_decimal(text);
    scale.vertical = parse_decimal(star + 1);
  }
  return scale;
}
