#pragma once
#include <cstdint>

// Translations of the module's texts. A catalogue is a block of 8-bit text
// stored in the module file in front of the archive. It starts with the
// marker line "***messages**"; each of its other lines that matter is a
// record: eight lower-case hexadecimal digits (the key), "=", and the
// translation in double quotes. The key is the CRC-32 of the text's kind,
// its context (a dialog name, when there is one) and the English text, so
// every English text is replaced by its translation when the catalogue has
// one and stays as it is otherwise. The same records enlarge dialogs and
// switch the layout to right-to-left.
//
// Loaded, the text is kept decoded: escapes ("\n", "\r", "\t", "\"", "\\")
// are replaced by their bytes and every line break that was not escaped by
// the record separator 0x0C.
struct MessageCatalogue {
  MessageCatalogue() = default;
  ~MessageCatalogue() { clear(); }
  MessageCatalogue(const MessageCatalogue&) = delete;
  MessageCatalogue& operator=(const MessageCatalogue&) = delete;

  // Back to no catalogue, left to right.
  void clear();

  char* text = nullptr;  // the decoded catalogue, terminated; null without one
  int32_t text_length = 0;
  bool right_to_left = false;
};

// The catalogue of the process, loaded at start-up.
MessageCatalogue& message_catalogue();

// What a text is, the first byte of its key.
enum TranslationKind : char {
  kKindString = 's',  // a text of the string table
  kKindDialog = '$',  // a dialog caption or control text, a dialog's scale, the layout direction
};

// The key of a text: "%08x" of the inverted CRC-32 (start value all ones)
// over the kind's byte, the context (when not null) and the source, into
// key (9 bytes with the terminator). The same for whoever writes catalogues.
void translation_key(TranslationKind kind, const char* context, const char* source, char* key);

// Reads the catalogue of a module file: a name with a path separator is
// used as given, a bare name names a file in the running module's folder.
// The catalogue must start within the first 64 windows of 8192 bytes
// (overlapping by 16) and before the archive signature; it ends at a zero
// byte or after 65,536 bytes. Any failure leaves no catalogue, and then
// every text stays English. Then decides the layout direction: right to left
// when the module has a dialog resource "RTL" or when the catalogue
// translates "LTR" (a dialog text of context "LTR") as "RTL". True when a
// catalogue was found.
bool load_catalogue(MessageCatalogue& catalogue, const char* file_name);

// The translation of source into out (out_size bytes, terminated, a longer
// translation cut), or source itself when there is none; context may be
// null. source and out may be the same buffer. The first record with the key
// counts; the translation runs to the last double quote of its record, so
// it may hold double quotes itself.
void lookup_translation(const MessageCatalogue& catalogue, const char* source, char* out, int out_size,
                        const char* context, TranslationKind kind);

// The text of a string-table id, translated by the process's catalogue;
// empty (then translated like any text) when the table has no such id. A
// translation is a format text for the message functions: one that takes
// other arguments than the English text is not used. The text stays valid
// until eight more texts have been fetched.
const char* message_text(int id);

// A dialog's size in percent of its template, from the catalogue's record
// for the empty text in the dialog's context: "120*110" is 120 % as wide
// and 110 % as high; without "*" the dialog keeps its size.
struct DialogScale {
  int horizontal = 100;
  int vertical = 100;
  bool scaled() const { return horizontal != 100 || vertical != 100; }
};
DialogScale dialog_scale_factors(const MessageCatalogue& catalogue, const char* dialog_name);
