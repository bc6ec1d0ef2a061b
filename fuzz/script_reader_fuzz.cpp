// The script reader over arbitrary comment text: every line with its word and
// argument, the six fields of each argument, the block after each line, and
// the message unescaping of each argument. The text sits in a block of its
// exact size, so that a read past its terminator is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/heap_memory.h"
#include "shell/script_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 200000) return 0;
  char* text = new char[size + 1];
  std::memcpy(text, data, size);
  text[size] = 0;
  static char word[kScriptLineSize];
  static char argument[kScriptLineSize];
  static char field[kScriptLineSize];
  bool has_argument = false;
  int lines = 0;
  for (const char* p = text; (p = read_script_line(p, word, argument, &has_argument)) != nullptr;) {
    if (std::strlen(word) >= sizeof(word) || std::strlen(argument) >= sizeof(argument)) __builtin_trap();
    const char* f = argument;
    for (int i = 0; i < 6; i++) f = split_script_field(f, field);
    unescape_message_text(argument);
    // Blocks from the first few lines only: each reads to the end of the text.
    if (lines++ < 4) {
      char* block = read_script_block(p);
      if (std::strlen(block) >= static_cast<size_t>(kScriptBlockSize)) __builtin_trap();
      mem_free(block);
    }
  }
  delete[] text;
  return 0;
}
