/*
 * Parses the script text: read_script_line takes one line and splits it into word and expanded
 * argument, split_script_field takes comma-separated fields from that argument, and
 * read_script_block collects the following lines into a heap text. Positions move forward through
 * the comment, and each function returns where the next read starts or null at the end.
 * unescape_message_text rewrites message text in place.
 */
#include "shell/script_reader.h"

#include "platform/process.h"
#include "runtime/byte_text.h"
#include "runtime/dbcs_table.h"
#include "runtime/error_reports.h"
#include "runtime/heap_memory.h"

const char* read_script_line(const char* position, char* line, char* argument, bool* has_argument) {
  if (argument) argument[0] = 0;
  if (has_argument) *has_argument = false;
  line[0] = 0;
  if (!position || !*position) return nullptr;
  int length = 0;
  const char* p = position;
  for (; *p && *p != '\r' && *p != '\n'; p++)
    if (length < kScriptLineSize - 1) line[length++] = *p;
  line[length] = 0;
  // CR LF is one break; LF CR gives two, with an empty line between them.
  if (*p == '\r') {
    p++;
    if (*p == '\n') p++;
  } else if (*p == '\n') {
    p++;
  }
  if (argument) {
    // Only the first "=" splits the line; any later ones stay in the argument.
    if (char* equals = str_find(line, '=')) {
      *equals = 0;
      platform::expand_environment(equals + 1, argument, kScriptLineSize);
      if (has_argument) *has_argument = true;
    }
  }
  return p;
}

const char* split_script_field(const char* position, char* field) {
  field[0] = 0;
  if (!position || !*position) return nullptr;
  const char* p = position;
  // "" as the whole field: an empty quoted field.
  if (p[0] == '"' && p[1] == '"' && (p[2] == ',' || p[2] == 0)) p += 2;
  int length = 0;
  bool quoted = false;
  auto put = [&](char c) {
    if (length < kScriptLineSize - 1) field[length++] = c;
  };
  for (; *p; p++) {
    if (*p == ',' && !quoted) {
      // The comma is consumed and blanks after it are skipped, so the returned position starts at
      // the next field's text.
      p++;
      while (*p == ' ' || *p == '\t') p++;
      break;
    }
    if (*p != '"') {
      put(*p);
    } else if (p[1] == '"') {
      put('"');
      p++;
    } else if (quoted) {
      quoted = false;
    } else if (str_find(p + 1, '"')) {
      quoted = true;
    } else {
      put('"');
    }
  }
  field[length] = 0;
  return p;
}

namespace {
// Appends n bytes while they fit in a block, terminator kept in room.
void append_to_block(char* block, int* length, const char* text, int n) {
  // The count is clamped so that the terminator always fits at kScriptBlockSize - 1.
  if (n > kScriptBlockSize - 1 - *length) n = kScriptBlockSize - 1 - *length;
  mem_copy(block + *length, text, n);
  *length += n;
  block[*length] = 0;
}
}  // namespace

char* read_script_block(const char* position) {
  char* block = static_cast<char*>(mem_alloc(kScriptBlockSize));
  if (!block) fatal_out_of_memory();
  block[0] = 0;
  int length = 0;
  char line[kScriptLineSize];
  while ((position = read_script_line(position, line, nullptr, nullptr)) != nullptr) {
    // Opening "{" lines are skipped only while the block is still empty.
    if (length == 0 && line[0] == '{') continue;
    if (line[0] == '}') break;
    int n = str_length(line);
    while (n > 0 && line[n - 1] == ' ') n--;
    append_to_block(block, &length, line, n);
    // The line break only whole: a cut block never ends in half of one.
    if (length + 2 <= kScriptBlockSize - 1) append_to_block(block, &length, "\r\n", 2);
  }
  return block;
}

void unescape_message_text(char* text) {
  char* out = text;
  for (const char* p = text; *p;) {
    if (p[0] == '\\' && p[1] == 'n') {
      *out++ = '\n';
      p += 2;
    } else if (p[0] == '\\' && p[1] == '\\') {
      *out++ = '\\';
      p += 2;
    } else {
      // The whole character is copied, so a backslash byte inside a double-byte character is not
      // taken as an escape.
      for (const char* next = next_char(p); p < next;) *out++ = *p++;
    }
  }
  *out = 0;
}
