/*
 * Builds the translatable message catalogue as text. catalogue_template writes the marker line and
 * explanatory comments, then one record per text through TemplateWriter. TemplateWriter keys each
 * record with translation_key and drops a key it has already written. The records are the layout
 * direction, the string-table texts (general, then Linux), and for each dialog a size record
 * followed by its texts. catalogue_escape is used for translations and comment lines alike, so a
 * line feed inside a text cannot split a line.
 */
#include "tools/jaxpack/catalogue_template.h"

#include <set>

#include "resources/built_in_texts.h"
#include "shell/message_catalogue.h"
#include "tools/jaxpack/installer_layout.h"

namespace jaxpack {
namespace {

// The context of the layout-direction record, and its source text.
constexpr char kDirectionText[] = "LTR";

// Writes the comment and the record of one text; a key already written (the
// same text twice in one context) is written once.
class TemplateWriter {
 public:
  // Appends to the caller's string, which must outlive the writer.
  explicit TemplateWriter(std::string& out) : out_(out) {}

  void comment(const std::string& text) { out_ += text.empty() ? "#\n" : "# " + text + "\n"; }

  void record(TranslationKind kind, const char* context, const char* source, const std::string& translation) {
    char key[9];
    translation_key(kind, context, source, key);
    // The first record of a key wins. The comment line written before a dropped record still stays
    // in the output.
    if (!written_.insert(key).second) return;
    out_ += std::string(key) + "=\"" + catalogue_escape(translation) + "\"\n";
  }

 private:
  std::string& out_;
  std::set<std::string> written_;
};

}  // namespace

std::string catalogue_escape(const std::string& text) {
  std::string out;
  // For example, a"b with a line feed becomes a\"b\n, and every other byte passes through
  // unchanged.
  for (const char c : text) {
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string catalogue_template() {
  std::string out = std::string(kCatalogueMarker) + "\n";
  TemplateWriter writer(out);
  writer.comment("Message catalogue of the installer module. Put it into an installer with");
  writer.comment("jaxpack a -sfx -cat<file> ... or jaxpack sfx -c <file> ...");
  writer.comment("Each record is a key, =, and the translation between double quotes; replace");
  writer.comment("only the text between the quotes and keep every %s. A record left as it is");
  writer.comment("keeps the English text. Escapes: \\n line break, \\r, \\t, \\\" double quote,");
  writer.comment("\\\\ backslash. Lines that do not begin with a key are ignored.");
  writer.comment("");
  writer.comment("Layout direction: RTL mirrors every dialog.");
  // "LTR" serves as context, source and translation alike.
  writer.record(kKindDialog, kDirectionText, kDirectionText, kDirectionText);
  writer.comment("");
  for (const BuiltInString& s : kBuiltInStrings) {
    writer.comment("Message " + std::to_string(s.id) + ": " + catalogue_escape(s.text));
    writer.record(kKindString, nullptr, s.text, s.text);
  }
  for (const BuiltInString& s : kPosixStrings) {
    writer.comment("Message " + std::to_string(s.id) + " (Linux): " + catalogue_escape(s.text));
    writer.record(kKindString, nullptr, s.text, s.text);
  }
  // dialog holds the name of the dialog last seen. A change of name starts a group with a blank
  // comment, a heading and a size record. A dialog seen again later gets another heading, but its
  // size record is dropped as a duplicate key.
  const char* dialog = "";
  for (const BuiltInDialogText& d : kBuiltInDialogTexts) {
    if (std::string(dialog) != d.dialog) {
      dialog = d.dialog;
      writer.comment("");
      writer.comment(std::string("Dialog ") + dialog + ": its size in percent, width*height (e.g. 120*110)");
      // The size record has an empty source text, and its translation "100*100" means unchanged
      // width and height.
      writer.record(kKindDialog, dialog, "", "100*100");
    }
    writer.comment(std::string(d.dialog) + ": " + catalogue_escape(d.text));
    writer.record(kKindDialog, d.dialog, d.text, d.text);
  }
  return out;
}

}  // namespace jaxpack
