// The dialog templates of the resource scripts carry exactly the texts of
// the built-in list, in its order (the catalogue's translations are keyed
// by these texts).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "resources/built_in_texts.h"

namespace {

// The first string literal of an resource-script line, with the escapes
// the scripts use ("\042" and a doubled quote for a quote); false when the
// line has none.
bool first_literal(const std::string& line, std::string& out) {
  size_t at = line.find('"');
  if (at == std::string::npos) return false;
  out.clear();
  for (at++; at < line.size(); at++) {
    if (line.compare(at, 4, "\\042") == 0) {
      out += '"';
      at += 3;
    } else if (line[at] == '"' && at + 1 < line.size() && line[at + 1] == '"') {
      out += '"';
      at++;
    } else if (line[at] == '"') {
      return true;
    } else {
      out += line[at];
    }
  }
  return false;
}

// Texts by dialog: the caption, then every control's non-empty text.
std::map<std::string, std::vector<std::string>> dialog_texts_of(const std::filesystem::path& script) {
  std::map<std::string, std::vector<std::string>> texts;
  std::ifstream in(script);
  std::string line;
  std::string dialog;
  bool in_body = false;
  while (std::getline(in, line)) {
    const size_t mark = line.find(" DIALOG");
    if (mark != std::string::npos && line.find_first_of(" \t") == mark) {
      dialog = line.substr(0, mark);
      texts[dialog];
      continue;
    }
    if (dialog.empty()) continue;
    if (line.rfind("BEGIN", 0) == 0) in_body = true;
    if (line.rfind("END", 0) == 0) {
      dialog.clear();
      in_body = false;
      continue;
    }
    std::string text;
    const bool caption = line.rfind("CAPTION", 0) == 0;
    if ((caption || in_body) && first_literal(line, text) && !text.empty()) texts[dialog].push_back(text);
  }
  return texts;
}

TEST(DialogResourceTexts, TemplatesCarryTheListedTexts) {
  std::map<std::string, std::vector<std::string>> listed;
  for (const auto& entry : kBuiltInDialogTexts) listed[entry.dialog].push_back(entry.text);
  std::map<std::string, std::vector<std::string>> found;
  for (const auto& file : std::filesystem::directory_iterator(JAX_RESOURCES_DIR)) {
    if (file.path().extension() != ".rc") continue;
    for (auto& [dialog, texts] : dialog_texts_of(file.path())) {
      EXPECT_EQ(found.count(dialog), 0u) << dialog << " defined twice";
      found[dialog] = texts;
    }
  }
  for (const char* dialog : {"GETPASSWORD1", "ASKNEXTVOL", "REPLACEFILEDLG", "RENAMEDLG"}) {
    EXPECT_EQ(found.count(dialog), 1u) << dialog << " has no template";
  }
  for (const auto& [dialog, texts] : found) EXPECT_EQ(texts, listed[dialog]) << dialog;
}

TEST(DialogResourceTexts, ReaderTakesCaptionsAndControlTextsOnly) {
  const std::filesystem::path script = std::filesystem::temp_directory_path() / "dialog_texts_probe.rc";
  {
    std::ofstream out(script);
    out << "STRINGTABLE\nBEGIN\n  1, \"not a dialog\"\nEND\n"
           "ONE DIALOG 0, 0, 10, 10\nSTYLE WS_POPUP\nCAPTION \"Title\"\nFONT 8, \"MS Sans Serif\"\n"
           "BEGIN\n  LTEXT \"Say \\042hi\\042 \"\"now\"\"\", -1, 0, 0, 1, 1\n"
           "  CONTROL \"\", 102, \"Static\", SS_ICON, 0, 0, 1, 1\n  PUSHBUTTON \"OK\", 1, 0, 0, 1, 1\nEND\n";
  }
  const auto texts = dialog_texts_of(script);
  std::filesystem::remove(script);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts.at("ONE"), (std::vector<std::string>{"Title", "Say \"hi\" \"now\"", "OK"}));
}

}  // namespace
