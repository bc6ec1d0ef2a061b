// The message catalogue on two kinds of input, by the low bit of the first
// byte: a whole module file searched for the catalogue, or catalogue text
// that is put between a marker and an archive signature here. In that text
// "########" stands for the key of the English "Cannot open %s" and
// "$$$$$$$$" for the key of the start dialog's scale, so that lookups find
// records; every text found is then used as the format it is meant to be.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/scratch_file.h"
#include "runtime/byte_text.h"
#include "shell/message_catalogue.h"

namespace {
std::string input_path() {
  static const std::string path = scratch_file("message_catalogue.exe");
  return path;
}

std::string key_of(TranslationKind kind, const char* context, const char* source) {
  char key[9];
  translation_key(kind, context, source, key);
  return key;
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

void check_text(const char* text, size_t size) {
  size_t n = 0;
  while (text[n]) n++;  // terminated within its buffer, or ASan says otherwise
  if (n >= size) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 1) != 0) {
    replace_all(file, "########", key_of(kKindString, nullptr, "Cannot open %s"));
    replace_all(file, "$$$$$$$$", key_of(kKindDialog, "STARTDLG", ""));
    file = "MZ" + std::string("**") + "*messages**\r\n" + file + std::string("Jax!\x1a\x07\x00", 7);
  }
  std::FILE* f = std::fopen(input_path().c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);

  MessageCatalogue& catalogue = message_catalogue();
  if (load_catalogue(catalogue, input_path().c_str())) {
    if (catalogue.text_length < 0 || catalogue.text_length > 65536 ||
        catalogue.text[catalogue.text_length] != 0)
      __builtin_trap();
  }
  // A translation that reaches the formatter takes the English text's one
  // argument and nothing else.
  char line[1025];
  format_text(line, message_text(109), "name");
  check_text(message_text(99999), 256);
  char out[64];
  const std::string source = file.substr(0, 40);
  lookup_translation(catalogue, source.c_str(), out, sizeof(out), "STARTDLG", kKindDialog);
  check_text(out, sizeof(out));
  dialog_scale_factors(catalogue, "STARTDLG");
  catalogue.clear();
  return 0;
}
