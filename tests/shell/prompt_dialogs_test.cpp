// The prompt dialogs on real windows, answered from the dialog hook: every
// dialog procedure hands each message to the hook first, so the hook sees
// the dialog come up, reads what it shows and presses its buttons.
#ifdef _WIN32
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/dialog_hooks.h"
#include "platform/prompts.h"
#include "shell/dialog_translation.h"
#include "tests/shell/catalogue_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// Message the hook posts to the dialog at init time. Because it is posted rather than sent, it is
// handled only after the dialog procedure has finished its own WM_INITDIALOG work. By then every
// control holds the text the prompt put there. The WM_APP range keeps it clear of system messages.
constexpr UINT kAct = WM_APP + 1;

// What the hook saw of the one dialog a test opens, and what it does there.
struct Session {
  // Names of the dialogs for which the hook saw kMessageSetFont, in order. A prompt that raised
  // the same dialog twice would show two entries here.
  std::vector<std::string> set_font_names;
  std::vector<std::string> init_names;
  // Filled for every id from 101 to 113 when kAct arrives. An id the dialog lacks reads as "".
  std::map<int, std::string> shown;  // control texts once the dialog is up
  std::string caption;
  // Text of edit 101 read at WM_DESTROY. The "(unset)" start lets a test tell an edit emptied
  // before the window went away from a hook that never saw WM_DESTROY.
  std::string left_in_edit = "(unset)";
  // Run once the controls have been read, normally to press a button. When it is null the hook
  // only records.
  void (*act)(HWND dialog) = nullptr;
};
// Global because the hook is a plain function pointer that cannot capture. Each test and each
// table case resets it to a fresh Session.
Session g_session;

// Reads at most 2047 characters. The zeroed buffer makes a missing control come back as "".
std::string item_text(HWND dialog, int id) {
  char text[2048] = {};
  GetDlgItemTextA(dialog, id, text, sizeof(text));
  return text;
}

// Posts WM_COMMAND with the id in the low word and no control handle, as a click would arrive.
// Posting lets the hook return before the dialog handles the button and closes.
void press(HWND dialog, int id) { PostMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(id), 0); }

// Sees every message before the dialog procedure does. The order is font set, init (which queues
// kAct), kAct (read controls and caption, then act), and finally WM_DESTROY (last look at edit
// 101).
void recording_hook(platform::WindowHandle window, unsigned message, const char* dialog_name) {
  const auto dialog = static_cast<HWND>(window);
  if (message == platform::kMessageSetFont) g_session.set_font_names.push_back(dialog_name);
  if (message == platform::kMessageInitDialog) {
    g_session.init_names.push_back(dialog_name);
    PostMessageA(dialog, kAct, 0, 0);  // after the dialog's own initialisation
  }
  if (message == kAct) {
    for (int id = 101; id <= 113; id++) g_session.shown[id] = item_text(dialog, id);
    char caption[256] = {};
    GetWindowTextA(dialog, caption, sizeof(caption));
    g_session.caption = caption;
    if (g_session.act) g_session.act(dialog);
  }
  if (message == WM_DESTROY) g_session.left_in_edit = item_text(dialog, 101);
}

class PromptDialogs : public ::testing::Test {
 protected:
  // Clears the session and all hooks before installing the recording hook, so no text or message
  // hook from an earlier test stays in effect.
  void SetUp() override {
    g_session = Session{};
    platform::dialog_hooks() = platform::DialogHooks{};
    platform::dialog_hooks().message_hook = recording_hook;
  }
  // Puts back empty hooks so later tests never call into this file's hook.
  void TearDown() override { platform::dialog_hooks() = platform::DialogHooks{}; }
};

std::string locale_separator() {
  char separator[100] = {};
  GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, separator, sizeof(separator));
  // Only the first character of the locale's thousands separator is kept, because localised()
  // swaps one character for one.
  return std::string(1, separator[0]);
}

// digits with "," standing for the user's thousands separator.
std::string localised(std::string digits) {
  const std::string separator = locale_separator();
  // Each ',' is replaced in place. The next search starts one past it, which with a one-character
  // separator is just past the new one. For example "1,234,567" with "." as separator becomes
  // "1.234.567".
  for (size_t at = digits.find(','); at != std::string::npos; at = digits.find(',', at + 1)) {
    digits.replace(at, 1, separator);
  }
  return digits;
}

// Negative values are shown in parentheses without a minus sign. INT64_MIN comes out whole, so the
// magnitude is formed without negating into overflow.
TEST(NumberFormat, GroupsDigitsWithTheLocaleSeparator) {
  const struct {
    int64_t value;
    const char* shown;
  } cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {1234567, "1,234,567"},
      {-42, "(42)"},
      {INT32_MIN, "(2,147,483,648)"},
      {INT64_MAX, "9,223,372,036,854,775,807"},
      {INT64_MIN, "(9,223,372,036,854,775,808)"},
  };
  for (const auto& c : cases) {
    // The longest expected text, "(9,223,372,036,854,775,808)", is 27 characters, so 40 bytes
    // leave room for the terminator and any separator.
    char out[40];
    platform::format_number(c.value, out, sizeof(out));
    EXPECT_EQ(out, localised(c.shown)) << c.value;
  }
}

TEST(NumberFormat, TooSmallABufferStaysEmpty) {
  // 1234567 needs "1,234,567" plus a terminator, 10 bytes. With only 4, the prompt writes an empty
  // string rather than a cut-off number. The "xyz" start shows that the buffer is actually
  // overwritten.
  char out[4] = "xyz";
  platform::format_number(1234567, out, sizeof(out));
  EXPECT_STREQ(out, "");
}

// What the hook types into an edit control before it presses a button.
std::string g_typed;
// Edit control and button that type_and_press uses. They are globals for the same reason as
// g_session.
int g_edit;
int g_button;

// Sets the edit text first and then posts the button, so the text is already in the control when
// the dialog handles the command.
void type_and_press(HWND dialog) {
  SetDlgItemTextA(dialog, g_edit, g_typed.c_str());
  press(dialog, g_button);
}

// Covers the four password outcomes. Two hundred typed characters give back 127 even into a
// 300-byte buffer. The edit is empty by the time the dialog is destroyed. The dialog's init and
// font are each seen once, under GETPASSWORD1.
TEST_F(PromptDialogs, PasswordTakesWhatWasTypedAndLeavesNothingInTheControl) {
  const struct {
    std::string typed;
    int button;
    bool result;
    std::string password;
  } cases[] = {
      {"s3cret pass", IDOK, true, "s3cret pass"},
      {std::string(200, 'p'), IDOK, true, std::string(127, 'p')},  // at most 127 characters
      {"", IDOK, true, ""},
      {"typed", IDCANCEL, false, ""},
  };
  for (const auto& c : cases) {
    g_session = Session{};
    g_session.act = type_and_press;
    g_typed = c.typed;
    g_edit = 101;
    g_button = c.button;
    // The "old" start shows that Cancel leaves the buffer empty rather than keeping its earlier
    // content.
    char password[300] = "old";
    EXPECT_EQ(platform::prompt_password(nullptr, "docs/secret.txt", password, sizeof(password)), c.result);
    EXPECT_EQ(password, c.password);
    EXPECT_EQ(g_session.shown[102], "docs/secret.txt");
    EXPECT_EQ(g_session.left_in_edit, "");
    EXPECT_EQ(g_session.init_names, std::vector<std::string>{"GETPASSWORD1"});
    EXPECT_EQ(g_session.set_font_names, std::vector<std::string>{"GETPASSWORD1"});
  }
}

// On Cancel the caller's name stays as it was. On OK it becomes what the user typed. Control 101
// always shows the current name. The rename dialog's editable field is 102 and starts with that
// name.
TEST_F(PromptDialogs, NameTakesTheEditedTextOnlyOnOk) {
  const std::string long_name = std::string(100, 'n') + ".txt";
  const struct {
    bool (*prompt)(platform::WindowHandle owner, char* name, size_t size);
    const char* dialog;
    int edit;
    int button;
    std::string typed;
    bool result;
    std::string name;
  } cases[] = {
      {platform::prompt_next_volume, "ASKNEXTVOL", 101, IDOK, "D:\\elsewhere\\set.part2.exe", true,
       "D:\\elsewhere\\set.part2.exe"},
      {platform::prompt_next_volume, "ASKNEXTVOL", 101, IDCANCEL, "typed over", false, "docs\\readme.txt"},
      {platform::prompt_rename, "RENAMEDLG", 102, IDOK, long_name, true, long_name},  // kept whole
      {platform::prompt_rename, "RENAMEDLG", 102, IDCANCEL, "other.txt", false, "docs\\readme.txt"},
  };
  for (const auto& c : cases) {
    g_session = Session{};
    g_session.act = type_and_press;
    g_typed = c.typed;
    g_edit = c.edit;
    g_button = c.button;
    // 1024 bytes, so the 104-character long_name fits and can be checked as kept whole.
    char name[1024] = "docs\\readme.txt";
    EXPECT_EQ(c.prompt(nullptr, name, sizeof(name)), c.result) << c.dialog << " " << c.typed;
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(g_session.shown[101], "docs\\readme.txt");
    if (c.edit == 102) {
      EXPECT_EQ(g_session.shown[102], "docs\\readme.txt");  // the new name starts as the old
    }
    EXPECT_EQ(g_session.init_names, std::vector<std::string>{c.dialog});
  }
}

// Maps each replace-dialog button to its answer. The ids are not in answer order: 111 gives 3 and
// 110 gives 4. Both 113 and IDCANCEL give 5. The file named need not exist.
TEST_F(PromptDialogs, ReplaceButtonsGiveTheirAnswers) {
  const struct {
    int button;
    int answer;
  } cases[] = {{108, 1}, {109, 2}, {111, 3}, {110, 4}, {113, 5}, {IDCANCEL, 5}, {112, 6}};
  for (const auto& c : cases) {
    g_session = Session{};
    g_button = c.button;
    g_session.act = [](HWND dialog) { press(dialog, g_button); };
    EXPECT_EQ(platform::prompt_replace(nullptr, "missing.txt", 1, 0), c.answer) << c.button;
    EXPECT_EQ(g_session.init_names, std::vector<std::string>{"REPLACEFILEDLG"});
  }
}

// The date line the dialog shows for a local time.
std::string date_line(const SYSTEMTIME& time) {
  char date[80] = {};
  char clock[80] = {};
  GetDateFormatA(LOCALE_USER_DEFAULT, 0, &time, nullptr, date, sizeof(date));
  GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, clock, sizeof(clock));
  // Built as the dialog builds it: the "modified on" prefix, then the locale's date and time.
  // TIME_NOSECONDS means the seconds in a time never show.
  return std::string("modified on ") + date + " " + clock;
}

// Packed DOS date and time. Years since 1980 sit in bits 25 to 31 (40 is 2020), then month (2),
// day (29), hour (13), minute (37), and seconds divided by two in the low five bits (21 is 42 s).
// This matches the SYSTEMTIME in the last check.
constexpr uint32_t kLeapDayDosTime = (40u << 25) | (2u << 21) | (29u << 16) | (13u << 11) | (37u << 5) | 21u;

TEST_F(PromptDialogs, ReplaceShowsBothFilesSizesAndDates) {
  TempFolder folder;
  const std::string path = folder.file("big.bin");
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // A file pointer of high 1 and low 1234567 is 4,294,967,296 + 1,234,567 = 4,296,201,863 bytes.
  // The size needs more than 32 bits, so the existing-size line must come from the 64-bit size.
  LONG high = 1;  // past 4 GiB (a sparse file)
  SetFilePointer(file, 1234567, &high, FILE_BEGIN);
  SetEndOfFile(file);
  // 14 July 2019 09:05:30 UTC is written as the file's last-write time. It is then turned into
  // local time, because the dialog shows local times.
  SYSTEMTIME written_utc = {2019, 7, 0, 14, 9, 5, 30, 0};
  FILETIME written;
  SystemTimeToFileTime(&written_utc, &written);
  SetFileTime(file, nullptr, nullptr, &written);
  CloseHandle(file);
  FILETIME local;
  FileTimeToLocalFileTime(&written, &local);
  SYSTEMTIME existing_time;
  FileTimeToSystemTime(&local, &existing_time);

  g_session.act = [](HWND dialog) { press(dialog, 109); };
  std::string forward_slashes = path;
  // The name goes in with forward slashes. The shown name is expected with backslashes, so the
  // prompt converts them before display.
  for (char& c : forward_slashes) c = c == '\\' ? '/' : c;
  // 0x80000000 is shown as 2,147,483,648, so the new size is read as unsigned, never as a negative
  // number.
  EXPECT_EQ(platform::prompt_replace(nullptr, forward_slashes.c_str(), 0x80000000u, kLeapDayDosTime), 2);
  EXPECT_EQ(g_session.shown[101], path);
  EXPECT_EQ(g_session.shown[104], localised("4,296,201,863") + " bytes");
  EXPECT_EQ(g_session.shown[105], localised("2,147,483,648") + " bytes");
  EXPECT_EQ(g_session.shown[106], date_line(existing_time));
  EXPECT_EQ(g_session.shown[107], date_line(SYSTEMTIME{2020, 2, 0, 29, 13, 37, 42, 0}));
}

// A folder has no existing size but has both dates. A new size of 0 is left blank and 5 is shown.
// For a missing file, both dates and even a new size of 5 stay blank.
TEST_F(PromptDialogs, ReplaceOfAFolderOrAMissingFileShowsLess) {
  TempFolder folder;
  const struct {
    std::string name;
    uint32_t new_size;
    bool dated;
    bool new_size_shown;
  } cases[] = {
      {folder.path(), 0, true, false},
      {folder.path(), 5, true, true},
      {folder.file("missing.txt"), 5, false, false},
  };
  for (const auto& c : cases) {
    g_session = Session{};
    g_session.act = [](HWND dialog) { press(dialog, 113); };
    EXPECT_EQ(platform::prompt_replace(nullptr, c.name.c_str(), c.new_size, kLeapDayDosTime), 5);
    EXPECT_EQ(g_session.shown[101], c.name);
    EXPECT_EQ(g_session.shown[104], "") << c.name;
    EXPECT_EQ(g_session.shown[106].empty(), !c.dated) << c.name;
    EXPECT_EQ(g_session.shown[107].empty(), !c.dated) << c.name;
    EXPECT_EQ(g_session.shown[105], c.new_size_shown ? "5 bytes" : "") << c.name;
  }
}

TEST_F(PromptDialogs, ReplaceTakesItsWordsFromTheTextHook) {
  // Text id 128 supplies the size unit and id 129 supplies the word before a date. Every other id
  // gets "?", which none of the checked controls show.
  platform::dialog_hooks().message_text = [](int id) {
    return id == 128 ? "octets" : id == 129 ? "changed" : "?";
  };
  TempFolder folder;
  g_session.act = [](HWND dialog) { press(dialog, 108); };
  EXPECT_EQ(platform::prompt_replace(nullptr, folder.path().c_str(), 7, kLeapDayDosTime), 1);
  EXPECT_EQ(g_session.shown[105], "7 octets");
  // rfind at position 0 is a prefix test: the new file's date line must start with "changed ".
  EXPECT_EQ(g_session.shown[107].rfind("changed ", 0), 0u) << g_session.shown[107];
}

// With the module's hooks, a catalogue translates the prompt's own texts
// (caption, buttons) and the texts it takes by id.
TEST_F(PromptDialogs, ReplaceComesInTheCataloguesLanguage) {
  using namespace catalogue_fixture;
  // Two dialog records translate the REPLACEFILEDLG caption and its "&Yes" button. One string
  // record translates the word "bytes". "&No" has no record, so it keeps its own text.
  LoadedCatalogue catalogue(module_bytes(record('$', "REPLACEFILEDLG", "Confirm file replace", "Ersetzen?") +
                                         record('$', "REPLACEFILEDLG", "&Yes", "&Ja") +
                                         record('s', "", "bytes", "Bytes")));
  // The translation hook runs first, so the texts read at kAct are the translated ones. The lambda
  // captures nothing, which lets it convert to the hook's function pointer.
  platform::dialog_hooks().message_hook = [](platform::WindowHandle window, unsigned message,
                                             const char* dialog_name) {
    dialog_message_hook(window, message, dialog_name);
    recording_hook(window, message, dialog_name);
  };
  platform::dialog_hooks().message_text = message_text;
  TempFolder folder;
  g_session.act = [](HWND dialog) { press(dialog, 108); };
  EXPECT_EQ(platform::prompt_replace(nullptr, folder.path().c_str(), 7, kLeapDayDosTime), 1);
  EXPECT_EQ(g_session.caption, "Ersetzen?");
  EXPECT_EQ(g_session.shown[108], "&Ja");
  EXPECT_EQ(g_session.shown[109], "&No");
  EXPECT_EQ(g_session.shown[105], "7 Bytes");
}

}  // namespace
#endif  // _WIN32
