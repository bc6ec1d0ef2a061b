// The HTML view over a dialog's text pane. Without the browser control (the
// test machines run without one) the pane itself shows the plain-text
// version.
#ifdef _WIN32
#include "presentation/html_view.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Control id of the pane inside the PANEDLG dialog template; every show call and the pane queries
// below use it.
constexpr int kPane = 103;

// Returns TRUE only for WM_INITDIALOG, which lets the dialog manager set the default focus; every
// other message gets FALSE and default handling.
INT_PTR CALLBACK pane_dialog_procedure(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG;
}

class HtmlViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The PANEDLG template must be among the test module's own resources, since the module handle
    // comes from GetModuleHandleA(nullptr).
    dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr), "PANEDLG", nullptr, pane_dialog_procedure, 0);
    ASSERT_NE(dialog_, nullptr);
    pane_ = GetDlgItem(dialog_, kPane);
    ASSERT_NE(pane_, nullptr);
  }
  void TearDown() override {
    // DestroyDialog clears dialog_, so a test that already destroyed the dialog does not destroy
    // it twice here.
    if (dialog_) DestroyDialog();
  }
  void DestroyDialog() {
    DestroyWindow(dialog_);
    dialog_ = nullptr;
  }
  std::string pane_text() const {
    char text[1024] = "";
    // At most 1023 characters come back; longer pane text would be cut before the comparisons.
    GetWindowTextA(pane_, text, sizeof(text));
    return text;
  }
  bool pane_visible() const { return (GetWindowLongA(pane_, GWL_STYLE) & WS_VISIBLE) != 0; }
  // The dialog's child windows apart from its own controls.
  int view_windows() const {
    int count = 0;
    for (HWND child = GetWindow(dialog_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      char name[64] = "";
      GetClassNameA(child, name, sizeof(name));
      // Only windows of the view's own class are counted, so the pane and any other controls never
      // add to the count.
      if (std::string(name) == "JaxHtmlClassName") count++;
    }
    return count;
  }

  HWND dialog_ = nullptr;
  HWND pane_ = nullptr;
};

TEST_F(HtmlViewTest, WithoutBrowserThePaneShowsThePlainText) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"Welcome\r\nto the setup.\r\n\r\nPress   Install.", "Welcome to the setup.\r\nPress Install."},
      {"<p>A <b>bold</b> &amp; plain</p>end", "A bold plain\r\n\r\nend"},
  };
  HtmlView view;
  for (const auto& c : cases) {
    view.show_html_text(dialog_, kPane, c.text);
    // With a browser control the pane is hidden and its text is not the plain version, so the
    // expectations below do not hold.
    if (view.showing_browser()) GTEST_SKIP() << "a browser control is present";
    // First case: a single line break becomes a space, a blank line becomes one line break, and a
    // run of spaces becomes one. Second case: tags and the entity go, the spaces around it
    // collapse, and the paragraph end gives a blank line.
    EXPECT_EQ(pane_text(), c.shown);
    EXPECT_TRUE(pane_visible());
    EXPECT_EQ(view_windows(), 0);
  }
}

TEST_F(HtmlViewTest, CloseAndShowAgainLeaveThePaneVisible) {
  HtmlView view;
  // Closing before anything was shown must be harmless.
  view.close();  // nothing shown yet
  view.show_html_text(dialog_, kPane, "first");
  view.show_html_text(dialog_, kPane, "second  text");
  if (view.showing_browser()) {
    EXPECT_EQ(view_windows(), 1);  // the second replaced the first
    EXPECT_FALSE(pane_visible());
  } else {
    EXPECT_EQ(pane_text(), "second text");
  }
  view.close();
  EXPECT_FALSE(view.showing_browser());
  EXPECT_EQ(view_windows(), 0);
  EXPECT_TRUE(pane_visible());
  // A second close after the view is already closed must also be harmless.
  view.close();
}

// The view's window class stays registered after the first show, fallback or
// not; a later show registers it again without harm.
TEST_F(HtmlViewTest, RegistersTheViewWindowClass) {
  HtmlView view;
  view.show_html_text(dialog_, kPane, "one");
  view.show_html_text(dialog_, kPane, "two");
  WNDCLASSEXA info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), "JaxHtmlClassName", &info));
  EXPECT_EQ(info.style, static_cast<UINT>(CS_DBLCLKS | CS_OWNDC | CS_SAVEBITS));
  EXPECT_EQ(info.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  EXPECT_EQ(info.cbClsExtra, 0);
  EXPECT_EQ(info.cbWndExtra, 0);
  EXPECT_EQ(info.hIcon, nullptr);
  // A cursor is set for the class, but no icon.
  EXPECT_NE(info.hCursor, nullptr);
}

TEST_F(HtmlViewTest, AControlThatIsNotThereChangesNothing) {
  HtmlView view;
  // No control has id 999 in the dialog, so the view has nothing to attach to and the pane stays
  // empty.
  view.show_html_text(dialog_, 999, "text");
  EXPECT_FALSE(view.showing_browser());
  EXPECT_EQ(view_windows(), 0);
  EXPECT_EQ(pane_text(), "");
}

}  // namespace
#endif
