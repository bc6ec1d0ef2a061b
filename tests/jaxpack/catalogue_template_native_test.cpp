// jaxpack's catalogue template: what it prints, loaded by the module's own
// catalogue code from a module file, gives every English text back, and a
// changed record translates.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "resources/built_in_texts.h"
#include "runtime/message_ids.h"
#include "shell/message_catalogue.h"
#include "tests/shell/catalogue_fixture.h"
#include "tools/jaxpack/catalogue_template.h"

namespace {

// Runs the built jaxpack with "catalogue template" and collects all of its standard output in
// 4096-byte reads; the pclose check fails unless the program exits with status zero, and a failed
// popen records a failure and returns an empty string.
std::string printed_template() {
  std::FILE* pipe = popen(JAXPACK_PATH " catalogue template", "r");
  EXPECT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  size_t n = 0;
  while (pipe != nullptr && (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
  EXPECT_EQ(pipe != nullptr ? pclose(pipe) : -1, 0);
  return out;
}

std::string key_of(TranslationKind kind, const char* context, const char* source) {
  // Nine bytes hold the eight-character key and its terminator, matching the eight hexadecimal
  // digits every record line starts with.
  char key[9];
  translation_key(kind, context, source, key);
  return key;
}

// The record line of key in catalogue replaced by key="translation".
std::string with_record(std::string catalogue, const std::string& key, const std::string& translation) {
  // A leading line feed makes the key match only at the start of a record line, never inside a
  // comment or a translation; the marker line guarantees every record has a line feed before it.
  const size_t at = catalogue.find("\n" + key + "=\"");
  EXPECT_NE(at, std::string::npos) << key;
  if (at == std::string::npos) return catalogue;
  const size_t end = catalogue.find('\n', at + 1);
  // The line's text between the line feed and the next one is replaced, so the record keeps its
  // place and the rest of the catalogue is unchanged.
  return catalogue.replace(at + 1, end - at - 1, key + "=\"" + translation + "\"");
}

// The catalogue between a program and an archive in a module file, loaded
// into the process's catalogue for one test.
class EmbeddedCatalogue : public catalogue_fixture::LoadedCatalogue {
 public:
  // The catalogue sits where a module file keeps it: after "MZ" and 500 filler bytes, followed by
  // the fixture's signature.
  explicit EmbeddedCatalogue(const std::string& catalogue)
      : LoadedCatalogue("MZ" + std::string(500, '\x90') + catalogue + catalogue_fixture::kSignature) {}
};

std::string dialog_translation(const char* dialog, const char* text) {
  char out[1024];
  // The lookup is by dialog kind, so the same text in two dialogs has two separate records.
  lookup_translation(message_catalogue(), text, out, sizeof(out), dialog, kKindDialog);
  return out;
}

TEST(CatalogueTemplate, ProgramPrintsTheTemplateAndEveryLineIsAMarkerCommentOrRecord) {
  const std::string text = printed_template();
  EXPECT_EQ(text, jaxpack::catalogue_template());
  // The 14 characters are the marker line with its line feed; parsing of records starts right
  // after it.
  ASSERT_EQ(text.compare(0, 14, std::string("**") + "*messages**\n"), 0);
  size_t records = 0;
  size_t pos = 14;
  while (pos < text.size()) {
    const size_t end = text.find('\n', pos);
    ASSERT_NE(end, std::string::npos) << "the last line ends with a line feed";
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.find('\r'), std::string::npos) << line;
    if (line[0] == '#') continue;  // never a hexadecimal digit: never a record
    // A record is eight key characters, =, and two quotes, which is 11 characters; requiring more
    // means no record in the template has an empty value.
    ASSERT_GT(line.size(), 11u) << line;
    // The first non-hexadecimal character at offset 8 means the key is exactly eight lowercase
    // hexadecimal digits.
    EXPECT_EQ(line.find_first_not_of("0123456789abcdef"), 8u) << line;
    EXPECT_EQ(line.compare(8, 2, "=\""), 0) << line;
    EXPECT_EQ(line.back(), '"') << line;
    records++;
  }
  // One record per text, per dialog size and the layout direction; the
  // texts are distinct within their kind and dialog.
  std::vector<std::string> dialogs;
  for (const BuiltInDialogText& d : kBuiltInDialogTexts) {
    // Only adjacent duplicates are dropped, so the expected list also checks that each dialog's
    // texts are grouped together in the table.
    if (dialogs.empty() || dialogs.back() != d.dialog) dialogs.push_back(d.dialog);
  }
  EXPECT_EQ(dialogs, (std::vector<std::string>{"STARTDLG", "LICENSEDLG", "GETPASSWORD1", "ASKNEXTVOL",
                                               "REPLACEFILEDLG", "RENAMEDLG"}));
  // The Linux module's own texts add a record each where they differ from
  // every common text.
  std::set<std::string> common;
  for (const BuiltInString& s : kBuiltInStrings) common.insert(s.text);
  size_t linux_records = 0;
  // A Linux text that matches any common text shares that text's record, since the key depends on
  // kind, context and text only.
  for (const BuiltInString& s : kPosixStrings) linux_records += common.count(s.text) == 0 ? 1 : 0;
  // Each dialog adds one size record and the layout direction adds one; with the six dialogs
  // listed, that is seven records beyond the texts.
  EXPECT_EQ(records,
            std::size(kBuiltInStrings) + linux_records + std::size(kBuiltInDialogTexts) + dialogs.size() + 1);
}

// The text the Linux module shows for id: its own, else the common one.
const char* linux_text(const BuiltInString& s) {
  for (const BuiltInString& own : kPosixStrings) {
    if (own.id == s.id) return own.text;
  }
  return s.text;
}

TEST(CatalogueTemplate, EmbeddedUnchangedItChangesNothing) {
  EmbeddedCatalogue catalogue(printed_template());
  ASSERT_TRUE(catalogue.loaded);
  // An unchanged template translates each text to itself, so a common id with a Linux text of its
  // own still shows the Linux one.
  for (const BuiltInString& s : kBuiltInStrings) EXPECT_STREQ(message_text(s.id), linux_text(s)) << s.id;
  for (const BuiltInString& s : kPosixStrings) EXPECT_STREQ(message_text(s.id), s.text) << s.id;
  for (const BuiltInDialogText& d : kBuiltInDialogTexts) {
    EXPECT_EQ(dialog_translation(d.dialog, d.text), d.text) << d.dialog << ": " << d.text;
    EXPECT_FALSE(dialog_scale_factors(message_catalogue(), d.dialog).scaled()) << d.dialog;
  }
  EXPECT_FALSE(message_catalogue().right_to_left);
}

TEST(CatalogueTemplate, ChangedRecordsTranslate) {
  const std::string english = printed_template();
  const struct {
    std::string key;
    std::string translation;
  } changes[] = {
      {key_of(kKindString, nullptr, "Extracting %s"), "Entpacke %s"},
      {key_of(kKindString, nullptr, "The file \"%s\" header is corrupt"),
       "Kopf von \\\"%s\\\" defekt\\nEnde"},
      {key_of(kKindDialog, "STARTDLG", "Install"), "Installieren"},
      {key_of(kKindDialog, "ASKNEXTVOL", "OK"), "Gut"},
      {key_of(kKindDialog, "STARTDLG", ""), "120*110"},
      {key_of(kKindDialog, "LTR", "LTR"), "RTL"},
      // A text of the Linux module's own.
      {key_of(kKindString, nullptr, "Press Ctrl-C to quit without installing anything."),
       "Strg-C bricht ab, ohne etwas zu installieren."},
  };
  std::string translated = english;
  for (const auto& c : changes) translated = with_record(translated, c.key, c.translation);
  EmbeddedCatalogue catalogue(translated);
  ASSERT_TRUE(catalogue.loaded);
  // The record's escapes \" and \n come back as a quote and a line feed.
  EXPECT_STREQ(message_text(101), "Entpacke %s");
  EXPECT_STREQ(message_text(104), "Kopf von \"%s\" defekt\nEnde");
  // An untouched record keeps its English text.
  EXPECT_STREQ(message_text(102), "Skipping %s");
  EXPECT_STREQ(message_text(kMsgInstructionsLast), "Strg-C bricht ab, ohne etwas zu installieren.");
  EXPECT_EQ(dialog_translation("STARTDLG", "Install"), "Installieren");
  EXPECT_EQ(dialog_translation("ASKNEXTVOL", "OK"), "Gut");
  // "OK" in another dialog has a different key, so the ASKNEXTVOL change does not reach it.
  EXPECT_EQ(dialog_translation("GETPASSWORD1", "OK"), "OK");
  // The STARTDLG size record "120*110" is read as 120 horizontally and 110 vertically.
  const DialogScale start = dialog_scale_factors(message_catalogue(), "STARTDLG");
  EXPECT_EQ(start.horizontal, 120);
  EXPECT_EQ(start.vertical, 110);
  EXPECT_FALSE(dialog_scale_factors(message_catalogue(), "LICENSEDLG").scaled());
  // Changing the LTR record's value to "RTL" switches the layout direction.
  EXPECT_TRUE(message_catalogue().right_to_left);
}

TEST(CatalogueTemplate, EscapesComeBackAsTheText) {
  const struct {
    std::string text;
    std::string escaped;
  } cases[] = {
      {"plain %s", "plain %s"},
      {"one\ntwo", "one\\ntwo"},
      {"cr\r lf\n tab\t", "cr\\r lf\\n tab\\t"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"C:\\new\\table", "C:\\\\new\\\\table"},
      {"\\", "\\\\"},
      {"\"", "\\\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(jaxpack::catalogue_escape(c.text), c.escaped) << c.escaped;
    const std::string key = key_of(kKindDialog, "STARTDLG", "Install");
    // A comment line holding the same escapes comes before the record, so the test also checks
    // that lines starting with # are ignored whatever they contain.
    EmbeddedCatalogue catalogue(std::string("**") + "*messages**\n# " + c.escaped + "\n" + key + "=\"" +
                                c.escaped + "\"\n");
    EXPECT_EQ(dialog_translation("STARTDLG", "Install"), c.text) << c.escaped;
  }
}

}  // namespace
