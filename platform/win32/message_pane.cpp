/*
 * Replaces a dialog's edit control with a read-only rich edit pane in the same place, then appends
 * lines to it, showing error lines in bold dark red. The pane keeps the edit's identifier, so
 * later calls find it as before.
 */
#include "platform/message_pane.h"

#include <windows.h>
#include <richedit.h>

namespace platform {
namespace {
constexpr DWORD kPaneStyle =
    WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY;
static_assert(kPaneStyle == 0x50A10844);
// Raises the pane's text limit above the control's default.
constexpr LPARAM kPaneTextLimit = 4194304;
// A position past the text limit, so EM_SETSEL moves the caret to the end of the text.
constexpr WPARAM kPaneEnd = 100000000;
constexpr COLORREF kErrorColour = RGB(160, 0, 0);
static_assert(sizeof(CHARFORMATA) == 60);

HWND handle(WindowHandle window) { return static_cast<HWND>(window); }

void move_to_end(HWND pane) { SendMessageA(pane, EM_SETSEL, kPaneEnd, kPaneEnd); }

void apply_format(HWND pane, CHARFORMATA* format) {
  SendMessageA(pane, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(format));
}
}  // namespace

void replace_with_rich_edit(WindowHandle dialog, int id) {
  const HWND edit = GetDlgItem(handle(dialog), id);
  if (edit == nullptr) return;
  RECT r{};
  GetWindowRect(edit, &r);
  // Converts screen coordinates to the dialog's client coordinates, where the child is placed.
  MapWindowPoints(nullptr, handle(dialog), reinterpret_cast<POINT*>(&r), 2);
  const HWND pane = CreateWindowExA(
      0, "RichEdit", "", kPaneStyle, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1,
      handle(dialog), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
  if (pane == nullptr) return;
  // Inserting the pane right after the edit in the z-order keeps its place in the dialog's tab
  // order before the edit is destroyed.
  SetWindowPos(pane, edit, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  DestroyWindow(edit);
  const LRESULT font = SendMessageA(handle(dialog), WM_GETFONT, 0, 0);
  // A window made with CreateWindowEx starts with the system font, so it takes the dialog's font
  // instead.
  if (font != 0) SendMessageA(pane, WM_SETFONT, static_cast<WPARAM>(font), 0);
  SendMessageA(pane, EM_EXLIMITTEXT, 0, kPaneTextLimit);
}

void clear_pane(WindowHandle pane) {
  // Selects all the text, from 0 to -1, and replaces it with nothing.
  SendMessageA(handle(pane), EM_SETSEL, 0, -1);
  SendMessageA(handle(pane), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
}

void append_pane_line(WindowHandle window, const char* text, bool error) {
  const HWND pane = handle(window);
  move_to_end(pane);
  CHARFORMATA format;
  ZeroMemory(&format, sizeof(format));
  format.cbSize = sizeof(format);
  // The pane's default format is the starting point; the mask limits the change to boldness, plus
  // colour for an error.
  SendMessageA(pane, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
  format.dwMask = CFM_BOLD;
  format.bPitchAndFamily = 0;
  if (error) {
    // Clearing CFE_AUTOCOLOR makes the dark red colour take effect.
    format.dwEffects = (format.dwEffects & ~CFE_AUTOCOLOR) | CFE_BOLD;
    format.crTextColor = kErrorColour;
    format.dwMask |= CFM_COLOR;
  }
  apply_format(pane, &format);
  SendMessageA(pane, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
  move_to_end(pane);
  // Switching back to automatic colour and normal weight means the line break and later text are
  // not red.
  if (error) {
    format.dwEffects = (format.dwEffects | CFE_AUTOCOLOR) & ~CFE_BOLD;
    apply_format(pane, &format);
  }
  SendMessageA(pane, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("\r\n"));
}

}  // namespace platform
