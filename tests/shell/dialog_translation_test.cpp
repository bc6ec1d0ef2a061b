// Dialogs in the catalogue's language, on real windows: the test dialog
// TESTDLG of the test program's resources, created with a procedure that
// calls the message hook first, as every dialog procedure of the module does.
#ifdef _WIN32
#include "shell/dialog_translation.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "shell/dialog_geometry.h"
#include "tests/shell/catalogue_fixture.h"

namespace {

using namespace catalogue_fixture;

INT_PTR CALLBACK test_dialog_procedure(HWND window, UINT message, WPARAM, LPARAM) {
  dialog_message_hook(window, message, "TESTDLG");
  return FALSE;
}

// TESTDLG, created with the process's catalogue as it stands.
class TestDialog {
 public:
  TestDialog() {
    window = CreateDialogParamA(GetModuleHandleA(nullptr), "TESTDLG", nullptr, test_dialog_procedure, 0);
    EXPECT_NE(window, nullptr);
  }
  ~TestDialog() { DestroyWindow(window); }
  TestDialog(const TestDialog&) = delete;
  TestDialog& operator=(const TestDialog&) = delete;

  std::vector<HWND> children() const {
    std::vector<HWND> out;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      out.push_back(child);
    }
    return out;
  }
  static std::string text(HWND w) {
    char buffer[256] = {};
    GetWindowTextA(w, buffer, sizeof(buffer));
    return buffer;
  }
  static platform::WindowRect rect(HWND w) { return platform::window_rect(w); }
  platform::WindowRect client() const { return platform::client_rect(window); }
  bool right_to_left() const { return (GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0; }

  HWND window = nullptr;
};

TEST(DialogTranslation, WithoutCatalogueNothingChanges) {
  LoadedCatalogue none(module_bytes(""));
  TestDialog english;
  EXPECT_EQ(TestDialog::text(english.window), "Test dialog");
  const std::vector<HWND> children = english.children();
  ASSERT_EQ(children.size(), 4u);
  EXPECT_EQ(TestDialog::text(children[0]), "&Name");
  EXPECT_EQ(TestDialog::text(children[2]), "OK");
  EXPECT_FALSE(english.right_to_left());
}

TEST(DialogTranslation, CaptionAndControlTextsTranslate) {
  LoadedCatalogue catalogue(module_bytes(record('$', "TESTDLG", "Test dialog", "Testdialog") +
                                         record('$', "TESTDLG", "&Name", "&Nom \\\"x\\\"") +
                                         record('$', "OTHERDLG", "OK", "Gut") +
                                         record('s', "", "Cancel", "Nein")));
  TestDialog dialog;
  EXPECT_EQ(TestDialog::text(dialog.window), "Testdialog");
  const std::vector<HWND> children = dialog.children();
  ASSERT_EQ(children.size(), 4u);
  EXPECT_EQ(TestDialog::text(children[0]), "&Nom \"x\"");
  EXPECT_EQ(TestDialog::text(children[1]), "");        // an empty text is not looked up
  EXPECT_EQ(TestDialog::text(children[2]), "OK");      // another dialog's record
  EXPECT_EQ(TestDialog::text(children[3]), "Cancel");  // a string-table record
}

// "120*110": the dialog's client area 120 % as wide and 110 % as high (plus
// the one pixel of the frame arithmetic), every control moved and sized
// from where the English dialog has it.
TEST(DialogTranslation, ScaleEntryScalesTheDialogAndItsControls) {
  std::vector<platform::WindowRect> english_children;
  platform::WindowRect english_window, english_client;
  {
    LoadedCatalogue none(module_bytes(""));
    TestDialog english;
    english_window = TestDialog::rect(english.window);
    english_client = english.client();
    for (HWND child : english.children()) english_children.push_back(TestDialog::rect(child));
  }
  LoadedCatalogue catalogue(module_bytes(record('$', "TESTDLG", "", "120*110")));
  TestDialog dialog;
  const platform::WindowRect client = dialog.client();
  EXPECT_EQ(client.width(), english_client.width() * 120 / 100 + 1);
  EXPECT_EQ(client.height(), english_client.height() * 110 / 100 + 1);
  EXPECT_EQ(TestDialog::text(dialog.window), "Test dialog");  // the empty text's record is no caption

  DialogFrame frame = dialog_frame(english_window, english_client);
  frame.height -= GetSystemMetrics(SM_CYDLGFRAME);
  DialogScale scale;
  scale.horizontal = 120;
  scale.vertical = 110;
  const std::vector<HWND> children = dialog.children();
  ASSERT_EQ(children.size(), english_children.size());
  const platform::WindowRect window = TestDialog::rect(dialog.window);
  for (size_t i = 0; i < children.size(); i++) {
    const platform::WindowPlacement expected =
        scaled_child_placement(english_children[i], english_window, frame.width, frame.height, scale);
    POINT origin{0, 0};
    ClientToScreen(dialog.window, &origin);
    const platform::WindowRect r = TestDialog::rect(children[i]);
    EXPECT_EQ(r.left - origin.x, expected.x) << i;
    EXPECT_EQ(r.top - origin.y, expected.y) << i;
    EXPECT_EQ(r.width(), expected.width) << i;
    EXPECT_EQ(r.height(), expected.height) << i;
    EXPECT_GT(r.width(), english_children[i].width()) << i;
    EXPECT_LT(r.right, window.right) << i;
  }
}

TEST(DialogTranslation, EntryWithoutStarLeavesTheSize) {
  platform::WindowRect english_window;
  {
    LoadedCatalogue none(module_bytes(""));
    TestDialog english;
    english_window = TestDialog::rect(english.window);
  }
  LoadedCatalogue catalogue(module_bytes(record('$', "TESTDLG", "", "150")));
  TestDialog dialog;
  EXPECT_EQ(TestDialog::rect(dialog.window).width(), english_window.width());
  EXPECT_EQ(TestDialog::rect(dialog.window).height(), english_window.height());
}

// A dialog that has no caption keeps none, though the empty text's record
// (the dialog's scale) would translate it.
TEST(DialogTranslation, EmptyCaptionStaysEmpty) {
  LoadedCatalogue catalogue(module_bytes(record('$', "TESTDLG", "", "120*110")));
  TestDialog dialog;
  SetWindowTextA(dialog.window, "");
  translate_dialog(message_catalogue(), "TESTDLG", dialog.window);
  EXPECT_EQ(TestDialog::text(dialog.window), "");
}

TEST(DialogTranslation, RightToLeftLayout) {
  const struct {
    std::string records;
    bool right_to_left;
  } cases[] = {
      {record('$', "LTR", "LTR", "RTL"), true},
      {record('$', "LTR", "LTR", "LTR"), false},
      {"", false},
  };
  for (const auto& c : cases) {
    LoadedCatalogue catalogue(module_bytes(c.records));
    TestDialog dialog;
    EXPECT_EQ(dialog.right_to_left(), c.right_to_left) << c.records;
  }
}

}  // namespace
#endif
