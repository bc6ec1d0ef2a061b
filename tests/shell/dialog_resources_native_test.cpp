// The dialog templates of the module's resource scripts against the texts
// the rest of the build knows them by (resources/dialog_texts.inc), and the
// start and license dialogs' controls where the installer's window code
// finds them.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "resources/built_in_texts.h"

namespace {

// One control statement of a dialog body as parse_control reads it; fields the statement does not
// reach keep 0, and the text stays empty.
struct Control {
  std::string keyword;
  std::string text;
  int id = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
};

// The caption is taken only from the header before BEGIN, and the controls follow in script order.
struct Dialog {
  std::string caption;
  std::vector<Control> controls;
};

std::string trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) b++;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) e--;
  return s.substr(b, e - b);
}

// A resource compiler's string literal starting at s[0] == '"'; its end
// past the closing quote into *end.
std::string literal(const std::string& s, size_t* end) {
  std::string out;
  // Starts at 1 to skip the opening quote. A doubled quote gives one quote, and an unclosed
  // literal runs to the end of s with *end set to s.size() + 1.
  size_t i = 1;
  for (; i < s.size(); i++) {
    if (s[i] == '"') {
      if (i + 1 < s.size() && s[i + 1] == '"') {
        out += '"';
        i++;
        continue;
      }
      break;
    }
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char next = s[++i];
      if (next == 'n')
        out += '\n';
      else if (next == 't')
        out += '\t';
      else if (next >= '0' && next <= '7') {
        // Reads up to three octal digits from the first one: "\042" gives 0, then 4, then 4 * 8 +
        // 2 = 34, a double quote.
        int value = 0;
        for (int n = 0; n < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7'; n++)
          value = value * 8 + (s[i++] - '0');
        // The digit loop stops on the character after the digits; stepping back lets the outer
        // loop's increment land on it.
        i--;
        out += static_cast<char>(value);
      } else
        out += next;
      continue;
    }
    out += s[i];
  }
  *end = i + 1;
  return out;
}

// The comma-separated fields of a statement, quotes respected; string
// fields come back decoded and marked by a leading '"'.
std::vector<std::string> fields(const std::string& s) {
  std::vector<std::string> out;
  std::string field;
  // For ` "OK", 1, 0` this gives {"\"OK", "1", "0"}; the '"' marker tells an empty string field
  // ("\"") from an empty plain one ("").
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '"') {
      size_t end = 0;
      field = "\"" + literal(s.substr(i), &end);
      // end counts from the substring's start, so i lands on the closing quote and the increment
      // moves past it; anything gathered before the quote is replaced.
      i += end - 1;
    } else if (s[i] == ',') {
      out.push_back(trimmed(field));
      field.clear();
    } else {
      field += s[i];
    }
  }
  out.push_back(trimmed(field));
  return out;
}

int number(const std::string& field) {
  char* end = nullptr;
  // Base 0 accepts decimal, 0x hex and leading-zero octal; a field that does not start with a
  // number, such as a symbolic id, gives -2.
  const long value = std::strtol(field.c_str(), &end, 0);
  return end != field.c_str() ? static_cast<int>(value) : -2;
}

Control parse_control(const std::string& statement) {
  Control c;
  const size_t space = statement.find_first_of(" \t");
  c.keyword = statement.substr(0, space);
  // A keyword with nothing after it still yields one empty field, so its id becomes -2.
  std::vector<std::string> f = fields(space == std::string::npos ? "" : statement.substr(space));
  size_t at = 0;
  // The text is read only when the first field is a string, so EDITTEXT without a text starts at
  // its id.
  if (!f.empty() && f[0].size() > 0 && f[0][0] == '"') c.text = f[at++].substr(1);
  if (at < f.size()) c.id = number(f[at++]);
  // `CONTROL "", 102, "Static", SS_ICON, 0, 0, 1, 1` gives id 102, skips the class and style, and
  // gives x, y, cx, cy of 0, 0, 1, 1.
  if (c.keyword == "CONTROL") at += 2;  // class and style
  int* place[] = {&c.x, &c.y, &c.cx, &c.cy};
  for (int* p : place) {
    if (at < f.size()) *p = number(f[at++]);
  }
  return c;
}

// A body line starting with one of these words begins a new statement; any other body line
// continues the previous one.
const char* const kControlKeywords[] = {
    "CONTROL",  "LTEXT",    "RTEXT",        "CTEXT",       "PUSHBUTTON",      "DEFPUSHBUTTON",
    "GROUPBOX", "CHECKBOX", "AUTOCHECKBOX", "RADIOBUTTON", "AUTORADIOBUTTON", "EDITTEXT",
    "COMBOBOX", "LISTBOX",  "ICON",         "SCROLLBAR",   "PUSHBOX"};

bool starts_statement(const std::string& line) {
  const std::string word = line.substr(0, line.find_first_of(" \t"));
  for (const char* k : kControlKeywords) {
    if (word == k) return true;
  }
  return false;
}

// Every dialog template of every resource script in the resources folder.
std::map<std::string, Dialog> read_dialogs() {
  // Each line falls into one of three states: outside a dialog (name empty), in its header before
  // BEGIN or "{", or in its body until END or "}". All scripts share one map, so a name defined in
  // two scripts ends up as one merged entry.
  std::map<std::string, Dialog> dialogs;
  for (const auto& entry : std::filesystem::directory_iterator(JAX_RESOURCES_DIR)) {
    if (entry.path().extension() != ".rc") continue;
    std::ifstream in(entry.path());
    std::string line, name, statement;
    bool body = false;
    auto flush = [&] {
      if (!statement.empty()) dialogs[name].controls.push_back(parse_control(statement));
      statement.clear();
    };
    while (std::getline(in, line)) {
      line = trimmed(line);
      if (line.empty() || line.rfind("//", 0) == 0) continue;
      if (name.empty()) {
        const size_t space = line.find_first_of(" \t");
        // DIALOG or DIALOGEX must be the second word, so STRINGTABLE blocks and later mentions of
        // the word open no dialog.
        if (space != std::string::npos &&
            (line.find(" DIALOGEX ") == space || line.find(" DIALOG ") == space)) {
          name = line.substr(0, space);
          dialogs[name];
        }
      } else if (!body) {
        if (line.rfind("CAPTION", 0) == 0) {
          size_t end = 0;
          dialogs[name].caption = literal(line.substr(line.find('"')), &end);
        }
        if (line == "BEGIN" || line == "{") body = true;
      } else if (line == "END" || line == "}") {
        // The pending statement is flushed before the name is cleared, because flush files it
        // under the current name.
        flush();
        name.clear();
        body = false;
      } else if (starts_statement(line)) {
        flush();
        statement = line;
      } else {
        // A statement wrapped over several lines is joined with single spaces and parses as if it
        // were written on one line.
        statement += " " + line;
      }
    }
  }
  return dialogs;
}

TEST(DialogResources, TextsAreTheKnownOnes) {
  const std::map<std::string, Dialog> dialogs = read_dialogs();
  // Without these checks, a missing resources folder would pass with nothing compared.
  ASSERT_TRUE(dialogs.count("STARTDLG"));
  ASSERT_TRUE(dialogs.count("LICENSEDLG"));
  for (const auto& [name, dialog] : dialogs) {
    // The caption goes first, as "" when there is none, followed by controls with non-empty text,
    // in the order the built-in list keeps for each dialog.
    std::vector<std::string> in_template = {dialog.caption};
    for (const Control& c : dialog.controls) {
      if (!c.text.empty()) in_template.push_back(c.text);
    }
    std::vector<std::string> known;
    for (const BuiltInDialogText& t : kBuiltInDialogTexts) {
      if (name == t.dialog) known.push_back(t.text);
    }
    EXPECT_EQ(in_template, known) << name;
  }
}

struct ControlCase {
  const char* dialog;
  int id;
  int x, y, cx, cy;
};

TEST(DialogResources, StartAndLicenseControls) {
  const ControlCase cases[] = {
      {"STARTDLG", 105, 6, 9, 61, 186},     {"STARTDLG", 101, 75, 157, 196, 24},
      {"STARTDLG", 102, 278, 156, 60, 14},  {"STARTDLG", 103, 75, 9, 264, 131},
      {"STARTDLG", 104, 75, 185, 264, 10},  {"STARTDLG", 1, 211, 207, 60, 14},
      {"STARTDLG", 2, 278, 207, 60, 14},    {"LICENSEDLG", 102, 6, 9, 61, 186},
      {"LICENSEDLG", 101, 75, 9, 264, 186}, {"LICENSEDLG", 1, 211, 207, 60, 14},
      {"LICENSEDLG", 2, 278, 207, 60, 14},
  };
  const std::map<std::string, Dialog> dialogs = read_dialogs();
  for (const ControlCase& c : cases) {
    const Control* found = nullptr;
    // at() throws for a dialog without a template, and the test framework reports that as a
    // failure.
    for (const Control& control : dialogs.at(c.dialog).controls) {
      if (control.id == c.id) {
        // A repeated id is reported, and the later control is the one checked.
        EXPECT_EQ(found, nullptr) << c.dialog << " has id " << c.id << " twice";
        found = &control;
      }
    }
    ASSERT_NE(found, nullptr) << c.dialog << " " << c.id;
    // Comparing the four numbers as vectors prints all of them when they differ.
    EXPECT_EQ(std::vector<int>({found->x, found->y, found->cx, found->cy}),
              std::vector<int>({c.x, c.y, c.cx, c.cy}))
        << c.dialog << " " << c.id;
  }
}

}  // namespace
